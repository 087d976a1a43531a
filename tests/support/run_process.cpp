/*
 * Starts a child with posix_spawn, collects its standard output and error through two pipes, and
 * turns its wait status into one number. RunProcess sets up the pipes and the child, then Drain
 * reads until both streams have ended. The child is reaped after that, so its pid still belongs to
 * it when Drain sends SIGKILL. A failed pipe, spawn or waitpid is reported as a test failure and
 * leaves exitStatus at -1.
 */
#include "tests/support/run_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace tarvelin::test {
namespace {

// Closes whatever it still holds, so no early return leaks a descriptor into later children.
struct Pipe {
    int fds[2] = {-1, -1};
    ~Pipe() {
        for (int fd : fds) {
            if (fd >= 0) close(fd);
        }
    }
    // The -1 keeps the destructor from closing the same number again, which might by then belong
    // to another open file.
    void CloseEnd(int which) {
        close(fds[which]);
        fds[which] = -1;
    }
};

using Clock = std::chrono::steady_clock;

constexpr Clock::time_point kNoKill = Clock::time_point::max();

// Milliseconds poll may wait before the kill is due; -1 when no kill is pending.
int WaitBudget(Clock::time_point killAt) {
    if (killAt == kNoKill) return -1;
    // Rounds up, so that poll does not wake early and spin: 200 microseconds left give 1 ms, not
    // 0. A deadline already past gives 0, and poll returns at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(killAt - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void Drain(int outFd, int errFd, ProcessResult& result, pid_t pid, Clock::time_point killAt) {
    std::array<pollfd, 2> polls{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open = 2;
    char chunk[65536];
    while (open > 0) {
        if (killAt != kNoKill && Clock::now() >= killAt) {
            kill(pid, SIGKILL);
            // Sends the signal once; from here on poll waits without limit for the streams to end.
            killAt = kNoKill;
        }
        if (poll(polls.data(), polls.size(), WaitBudget(killAt)) < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            return;
        }
        for (std::size_t i = 0; i < polls.size(); ++i) {
            if (polls[i].fd < 0 || polls[i].revents == 0) continue;
            ssize_t n = read(polls[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips negative descriptors, so the finished stream keeps its slot and index
                // i still matches its sink.
                polls[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingDirectory,
                         std::chrono::microseconds killAfter) {
    ProcessResult result;
    const auto started = Clock::now();
    Pipe out, err;
    // With O_CLOEXEC the child inherits just the copies that dup2 makes for its standard streams.
    if (pipe2(out.fds, O_CLOEXEC) != 0 || pipe2(err.fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
    if (!workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    }

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    int spawnError = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        ADD_FAILURE() << "cannot run " << argv[0] << ": " << std::strerror(spawnError);
        return result;
    }
    // The parent must give up its write ends before draining, or read would never report the end
    // of the streams.
    out.CloseEnd(1);
    err.CloseEnd(1);
    Drain(out.fds[0], err.fds[0], result, pid,
          killAfter.count() > 0 ? started + killAfter : kNoKill);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid: " << std::strerror(errno);
            return result;
        }
    }
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace tarvelin::test
