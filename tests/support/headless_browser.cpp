#include "tests/support/headless_browser.h"

#include <fcntl.h>
#include <nettle/base64.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace tarvelin::test {

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

std::runtime_error Failure(const std::string& what) {
    return std::runtime_error("headless Chromium: " + what);
}

std::string Base64Decoded(const std::string& text) {
    std::string bytes(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::size_t length = bytes.size();
    if (base64_decode_update(&context, &length, reinterpret_cast<std::uint8_t*>(bytes.data()),
                             text.size(), text.data()) != 1 ||
        base64_decode_final(&context) != 1) {
        throw Failure("a screenshot that is not base64");
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace

bool HeadlessBrowserInstalled() { return access(kChromium, X_OK) == 0; }

HeadlessBrowser::HeadlessBrowser(const std::filesystem::path& profile, const std::string& proxyPort,
                                 std::chrono::seconds patience)
    : patience_(patience) {
    std::filesystem::create_directories(profile);
    int commands[2];
    int answers[2];
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) {
        throw Failure(std::string("pipe: ") + std::strerror(errno));
    }
    std::vector<std::string> args = {
        kChromium,
        "--headless",
        "--remote-debugging-pipe",
        "--user-data-dir=" + profile.string(),
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-pings",
        // A container's /dev/shm may be too small for a page of many points.
        "--disable-dev-shm-usage",
        "--proxy-server=127.0.0.1:" + proxyPort,
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        "about:blank",
    };
    // Chromium's sandbox refuses to run as root; the test's page is the project's own.
    if (geteuid() == 0) {
        args.insert(args.begin() + 1, "--no-sandbox");
    }
    const std::filesystem::path log = profile / "chromium.log";
    pid_ = fork();
    if (pid_ < 0) {
        throw Failure(std::string("fork: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        // The protocol's descriptors: 3 carries the commands, 4 the answers and events. Moved
        // out of the way first, as the pipe's own may be 3 or 4, where dup2 would keep them
        // closing on exec.
        const int in = fcntl(commands[0], F_DUPFD_CLOEXEC, 10);
        const int out = fcntl(answers[1], F_DUPFD_CLOEXEC, 10);
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (in < 0 || out < 0 || logFd < 0 || dup2(logFd, 1) < 0 || dup2(logFd, 2) < 0 ||
            dup2(in, 3) < 0 || dup2(out, 4) < 0) {
            _exit(127);
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(kChromium, argv.data());
        _exit(127);
    }
    close(commands[0]);
    close(answers[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = answers[0];
}

HeadlessBrowser::~HeadlessBrowser() {
    if (toBrowser_ >= 0) {
        close(toBrowser_);  // Chromium ends when its pipe closes
    }
    if (fromBrowser_ >= 0) {
        close(fromBrowser_);
    }
    if (pid_ > 0) {
        for (int tries = 0; tries < 100; ++tries) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

nlohmann::json HeadlessBrowser::Next() {
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    for (;;) {
        if (const std::size_t end = pending_.find('\0'); end != std::string::npos) {
            nlohmann::json message = nlohmann::json::parse(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fromBrowser_, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            throw Failure(ready == 0 ? "no answer in time" : std::strerror(errno));
        }
        char chunk[65536];
        const ssize_t got = read(fromBrowser_, chunk, sizeof chunk);
        if (got <= 0) {
            throw Failure("the browser ended");
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

void HeadlessBrowser::Note(const nlohmann::json& event) {
    const std::string method = event.value("method", "");
    if (method == "Network.requestWillBeSent") {
        requested_.push_back(event["params"]["request"]["url"].get<std::string>());
    } else if (method == "Page.loadEventFired") {
        loaded_ = true;
    } else if (method == "Log.entryAdded" && event["params"]["entry"]["level"] == "error") {
        errors_.push_back(event["params"]["entry"]["text"].get<std::string>());
    } else if (method == "Runtime.exceptionThrown") {
        errors_.push_back(event["params"]["exceptionDetails"].dump());
    }
}

nlohmann::json HeadlessBrowser::Call(const std::string& method, nlohmann::json params,
                                     bool inPage) {
    const int id = nextId_++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (inPage) {
        message["sessionId"] = session_;
    }
    const std::string text = message.dump() + '\0';
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t wrote = write(toBrowser_, text.data() + sent, text.size() - sent);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            throw Failure(std::string("write: ") + std::strerror(errno));
        }
        sent += static_cast<std::size_t>(wrote);
    }
    for (;;) {
        nlohmann::json answer = Next();
        if (answer.value("id", 0) != id) {
            Note(answer);
            continue;
        }
        if (answer.contains("error")) {
            throw Failure(method + ": " + answer["error"].dump());
        }
        return answer["result"];
    }
}

void HeadlessBrowser::Open(const std::string& url, int width, int height) {
    const nlohmann::json target = Call("Target.createTarget", {{"url", "about:blank"}}, false);
    session_ = Call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}},
                    false)["sessionId"];
    Call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    Call("Network.enable");
    Call("Page.enable");
    Call("Log.enable");
    Call("Runtime.enable");
    // A tab in the background gets no animation frames, in which Leaflet draws.
    Call("Page.bringToFront");
    loaded_ = false;
    requested_.clear();
    errors_.clear();
    Call("Page.navigate", {{"url", url}});
    while (!loaded_) {
        Note(Next());
    }
}

nlohmann::json HeadlessBrowser::Evaluate(const std::string& expression) {
    const nlohmann::json result =
        Call("Runtime.evaluate",
             {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    if (result.contains("exceptionDetails")) {
        throw Failure("script failed: " + result["exceptionDetails"].dump());
    }
    return result["result"].value("value", nlohmann::json());
}

void HeadlessBrowser::WaitFor(const std::string& condition) {
    const std::string waiting = "new Promise(function (resolve) { (function look() { if (" +
                                condition + ") resolve(true); else setTimeout(look, 20); })(); })";
    Evaluate(waiting);
}

void HeadlessBrowser::Click(double x, double y) {
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        Call("Input.dispatchMouseEvent",
             {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
    }
}

std::string HeadlessBrowser::Screenshot() {
    return Base64Decoded(Call("Page.captureScreenshot", {{"format", "png"}})["data"]);
}

}  // namespace tarvelin::test
