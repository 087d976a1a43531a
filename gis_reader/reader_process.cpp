#include "gis_reader/reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "gis_reader/reader_frames.h"
#include "io/file_io.h"
#include "io/stale_temporaries.h"

extern char** environ;

namespace tarvelin::gis_reader {

namespace {

// The reader's end of the channel, as reader_main.cpp expects it.
constexpr int kReaderChannel = 3;
constexpr std::string_view kScratchName = "gis-reader";
// Large reads, and a channel that holds several of the reader's blocks of lines, spare both
// sides most of their waits for the other.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;
constexpr int kChannelBytes = 1 << 22;
// How often a waiting read looks at the stop request.
constexpr int kStopCheckMilliseconds = 25;

// Drivers known to crash on files that another driver reads too: LIBKML on a <gx:Track> of
// <gx:coord> without <when>, which the KML driver reads.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kSecondDrivers = {{
    {"LIBKML", "KML"},
}};

// How a run of the reader ended, where it did not send its result.
struct Breakdown {
    std::string cause;        // "signal 11", "exit status 3", "a malformed message"
    std::string driver;       // the driver that was reading, empty when none had begun
    bool linesBegun = false;  // lines reached the list
};

std::string StoppedText(const std::filesystem::path& source, const Breakdown& breakdown) {
    std::string text = "the GIS reader stopped on \"" + source.string() + "\" (" + breakdown.cause;
    if (!breakdown.driver.empty()) {
        text += " in the " + breakdown.driver + " driver";
    }
    return text + ")";
}

// The reader's own temporary folder, the one place it may write in (drivers keep temporary
// files, a GeoPackage is read through a view there), removed with this object.
class ScratchFolder {
  public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ignored;  // a leftover in the temporary folder harms no source
            std::filesystem::remove_all(path_, ignored);
        }
    }

    Status Make() {
        std::error_code failure;
        std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
        if (failure) {
            temporary = "/tmp";
        }
        // Named after this process, so that a later run removes what a kill left.
        RemoveStaleTemporariesOf(temporary, kScratchName);
        std::string folder =
            (temporary / (TemporaryStem(kScratchName, ::getpid()) + ".XXXXXX")).string();
        if (::mkdtemp(folder.data()) == nullptr) {  // 0700, a name nobody else holds
            return FileFailure("Cannot make a folder in", temporary, errno);
        }
        path_ = folder;
        return {};
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The program's environment with the scratch folder as the temporary folder, GDAL's too.
class ReaderEnvironment {
  public:
    explicit ReaderEnvironment(const std::filesystem::path& scratch) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view variable(*entry);
            if (!variable.starts_with("TMPDIR=") && !variable.starts_with("CPL_TMPDIR=")) {
                texts_.emplace_back(variable);
            }
        }
        texts_.push_back("TMPDIR=" + scratch.string());
        for (std::string& text : texts_) {
            pointers_.push_back(text.data());
        }
        pointers_.push_back(nullptr);
    }
    char** Get() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// A descriptor that is closed with this object.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// The reader process, killed and reaped with this object unless it was waited for.
class ReaderChild {
  public:
    ReaderChild() = default;
    ReaderChild(const ReaderChild&) = delete;
    ReaderChild& operator=(const ReaderChild&) = delete;
    ~ReaderChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            static_cast<void>(Wait());
        }
    }

    // Starts `reader` with `channel` as its descriptor 3 and nothing on its standard input and
    // output. Returns the reason it could not be started, 0 once it runs.
    int Start(const std::filesystem::path& reader, int channel, char** environment) {
        posix_spawn_file_actions_t actions;
        if (int failed = posix_spawn_file_actions_init(&actions); failed != 0) {
            return failed;
        }
        int failed = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        failed = failed != 0
                     ? failed
                     : posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        failed = failed != 0 ? failed
                             : posix_spawn_file_actions_adddup2(&actions, channel, kReaderChannel);
        std::string program = reader.string();
        char* const argv[] = {program.data(), nullptr};
        failed = failed != 0
                     ? failed
                     : posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environment);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid_ = -1;
        }
        return failed;
    }

    // Kills the reader; Wait() then reaps it.
    void Kill() const { ::kill(pid_, SIGKILL); }

    // The reader's end: its wait status.
    int Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
};

// What the reader is asked for and where what it reads goes: one of a point list, a basemap's
// lines and a filter's polygons.
struct ReaderTask {
    const std::filesystem::path& source;
    const geodata::ImportOptions& options;
    geodata::ImportReport& report;
    geodata::ListSink* points;
    std::vector<Polyline>* basemap;
    geodata::PolygonRings* polygons;

    ReaderAsk Ask() const {
        if (basemap != nullptr) {
            return ReaderAsk::kBasemap;
        }
        return polygons != nullptr ? ReaderAsk::kPolygons : ReaderAsk::kPoints;
    }
};

// One run of the reader, from the request to its end.

class ReaderRun {
  public:
    explicit ReaderRun(const ReaderTask& task)
        : source_(task.source),
          options_(task.options),
          report_(task.report),
          ask_(task.Ask()),
          points_(task.points),
          basemap_(task.basemap),
          polygons_(task.polygons) {}

    // The reader's outcome, a failure of the program's own side, or, where the reader broke
    // down, a failure with `breakdown` filled in.
    Status Run(const std::filesystem::path& reader, const std::string& onlyDriver,
               Breakdown& breakdown) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return StartFailure(reader, errno);
        }
        Descriptor mine(ends[0]);
        Descriptor theirs(ends[1]);
        for (const int end : ends) {
            // Only a saving: a smaller buffer works too.
            static_cast<void>(
                ::setsockopt(end, SOL_SOCKET, SO_SNDBUF, &kChannelBytes, sizeof kChannelBytes));
            static_cast<void>(
                ::setsockopt(end, SOL_SOCKET, SO_RCVBUF, &kChannelBytes, sizeof kChannelBytes));
        }
        ScratchFolder scratch;
        if (Status made = scratch.Make(); !made) {
            return made;
        }
        ReaderEnvironment environment(scratch.Path());
        ReaderChild child;
        if (int failed = child.Start(reader, theirs.Get(), environment.Get()); failed != 0) {
            return StartFailure(reader, failed);
        }
        theirs.Close();
        ReaderRequest request{source_, ask_, options_, scratch.Path()};
        request.options.drivers.only = onlyDriver;
        const std::string frame = Frame(FrameKind::kRequest, RequestPayload(request));
        // A reader that is gone already shows in its wait status below.
        if (SendAll(mine.Get(), frame) && ::shutdown(mine.Get(), SHUT_WR) == 0) {
            if (Status received = Receive(mine.Get(), child); !received) {
                return received;
            }
        }
        mine.Close();
        breakdown = Ended(child.Wait());
        // Its result is whole once sent: what happens as the reader exits cannot change it.
        if (outcome_ && !malformed_) {
            breakdown = {};
            return *outcome_;
        }
        if (breakdown.cause.empty()) {
            breakdown.cause = "it ended without its result";
        }
        return Status::Error(StoppedText(source_, breakdown));
    }

    // The driver that began to read, empty when none did.
    const std::string& Driver() const { return driver_; }

  private:
    static Status StartFailure(const std::filesystem::path& reader, int errnum) {
        return FileFailure("Cannot start the GIS reader", reader, errnum);
    }

    static bool SendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EINTR) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(std::max<ssize_t>(sent, 0)));
        }
        return true;
    }

    // Takes the reader's frames until it closes the channel. A failure of the program's side
    // (the list cannot be opened) or a stop ends the reader; so does a frame no reader sends,
    // which is then a breakdown. With the result, `outcome_` is set.
    Status Receive(int channel, ReaderChild& child) {
        FrameSplitter frames;
        std::vector<char> block(kReadBytes);
        for (;;) {
            if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) {
                child.Kill();
                return Status::Stopped();
            }
            pollfd wait{channel, POLLIN, 0};
            const int ready = ::poll(&wait, 1, kStopCheckMilliseconds);
            if (ready == 0 || (ready < 0 && errno == EINTR)) {
                continue;
            }
            const ssize_t got = ready < 0 ? -1 : ::read(channel, block.data(), block.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return {};
            }
            frames.Append(std::string_view(block.data(), static_cast<std::size_t>(got)));
            FrameKind kind{};
            std::string payload;
            while (frames.Next(kind, payload)) {
                if (Status taken = Take(kind, payload); !taken) {
                    child.Kill();
                    return taken;
                }
            }
            if (frames.Broken()) {
                malformed_ = true;
                child.Kill();
                return {};
            }
        }
    }

    Status Take(FrameKind kind, const std::string& payload) {
        int percent = 0;
        switch (kind) {
            case FrameKind::kReading:
                driver_ = payload;
                return {};
            case FrameKind::kProgress:
                if (!ParseProgress(payload, percent)) {
                    break;
                }
                if (options_.progress) {
                    options_.progress(percent);
                }
                return {};
            case FrameKind::kLines:
                if (points_ == nullptr) {
                    break;
                }
                if (!opened_) {
                    opened_ = true;
                    if (Status opened = points_->Open(); !opened) {
                        return opened;
                    }
                }
                points_->Write(payload);
                return {};
            case FrameKind::kBasemap:
                opened_ = true;
                if (basemap_ == nullptr || !ParseBasemap(payload, *basemap_)) {
                    break;
                }
                return {};
            case FrameKind::kPolygons:
                opened_ = true;
                if (polygons_ == nullptr || !ParsePolygons(payload, *polygons_)) {
                    break;
                }
                return {};
            case FrameKind::kResult:
                // A success gave lines: a list's header line at least.
                if (Status outcome;
                    !outcome_ && ParseResult(payload, outcome, report_) && (opened_ || !outcome)) {
                    outcome_ = std::move(outcome);
                    return {};
                }
                break;
            default:
                break;
        }
        malformed_ = true;
        return {};
    }

    Breakdown Ended(int status) const {
        Breakdown breakdown{{}, driver_, opened_};
        if (malformed_) {
            breakdown.cause = "a malformed message";
        } else if (WIFSIGNALED(status)) {
            breakdown.cause = "signal " + DecimalText(std::int64_t{WTERMSIG(status)});
        } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            breakdown.cause = "exit status " + DecimalText(std::int64_t{WEXITSTATUS(status)});
        }
        return breakdown;
    }

    const std::filesystem::path& source_;
    const geodata::ImportOptions& options_;
    geodata::ImportReport& report_;
    ReaderAsk ask_;
    geodata::ListSink* points_;
    std::vector<Polyline>* basemap_;
    geodata::PolygonRings* polygons_;
    std::string driver_;
    bool opened_ = false;
    bool malformed_ = false;
    std::optional<Status> outcome_;
};

// The driver to read a file with after `crashed` crashed on it, empty for none.
std::string_view SecondDriver(const std::string& crashed) {
    for (const auto& [known, second] : kSecondDrivers) {
        if (crashed == known) {
            return second;
        }
    }
    return {};
}

// Reads `task` in the reader and, where it broke down in a driver known to crash on files
// that another driver reads, before any line came, once more with that driver; `secondDriver`
// then says so.
Status Read(const std::filesystem::path& reader, const ReaderTask& task,
            std::string& secondDriver) {
    task.report = {};
    Breakdown breakdown;
    Status first = ReaderRun(task).Run(reader, task.options.drivers.only, breakdown);
    const std::string_view second = SecondDriver(breakdown.driver);
    if (breakdown.cause.empty() || breakdown.linesBegun || second.empty() ||
        !task.options.drivers.only.empty()) {
        return first;
    }
    task.report = {};
    Breakdown again;
    const std::string retried =
        first.Message() + "; read again with the " + std::string(second) + " driver";
    ReaderRun secondRun(task);
    Status outcome = secondRun.Run(reader, std::string(second), again);
    if (!outcome && !outcome.WasStopped()) {
        // A driver that did not take the file has nothing to add to the crash.
        return secondRun.Driver().empty() ? first
                                          : Status::Error(retried + ": " + outcome.Message());
    }
    secondDriver = retried;
    return outcome;
}

}  // namespace

Status ReadInReaderProcess(const std::filesystem::path& reader, const std::filesystem::path& source,
                           geodata::ListSink& out, const geodata::ImportOptions& options,
                           geodata::ImportReport& report) {
    std::string secondDriver;
    Status read = Read(reader, {source, options, report, &out, nullptr, nullptr}, secondDriver);
    report.secondDriver = secondDriver;
    return read ? out.Commit() : read;
}

Status ReadBasemapInReaderProcess(const std::filesystem::path& reader,
                                  const std::filesystem::path& source, std::vector<Polyline>& lines,
                                  std::uint64_t maxMemoryMb, std::string& secondDriver) {
    geodata::ImportOptions options;
    options.maxMemoryMb = maxMemoryMb;
    geodata::ImportReport report;
    lines.clear();
    return Read(reader, {source, options, report, nullptr, &lines, nullptr}, secondDriver);
}

Status ReadPolygonsInReaderProcess(const std::filesystem::path& reader,
                                   const std::filesystem::path& source,
                                   geodata::PolygonRings& polygons, std::uint64_t maxMemoryMb,
                                   std::string& secondDriver) {
    geodata::ImportOptions options;
    options.maxMemoryMb = maxMemoryMb;
    geodata::ImportReport report;
    polygons = {};
    return Read(reader, {source, options, report, nullptr, nullptr, &polygons}, secondDriver);
}

}  // namespace tarvelin::gis_reader
