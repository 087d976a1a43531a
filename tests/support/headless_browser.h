#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarvelin::test {

// Debian's Chromium, headless, driven over the DevTools protocol on a pair of pipes
// (--remote-debugging-pipe), so that no port is opened for it. Every request for a host other
// than 127.0.0.1 is sent to `proxyPort` on 127.0.0.1 (a test's LoopbackListener, which answers
// nothing) and no name is resolved, so nothing can leave the machine: not the page's requests,
// which RequestedUrls() lists, nor the browser's own (updates, sign-in, time). Failures
// throw std::runtime_error with the reason; a browser that does not answer within `patience`
// counts as failed.
class HeadlessBrowser {
  public:
    HeadlessBrowser(const std::filesystem::path& profile, const std::string& proxyPort,
                    std::chrono::seconds patience = std::chrono::seconds(60));
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Opens `url` in a tab of `width` x `height` pixels and waits for its load event.
    void Open(const std::string& url, int width = 1200, int height = 800);
    // The value of a JavaScript expression in the page, a promise's once it settles.
    nlohmann::json Evaluate(const std::string& expression);
    // Waits until `condition` (an expression) is true in the page.
    void WaitFor(const std::string& condition);
    // A left click at (x, y) of the page's viewport, as a mouse gives it.
    void Click(double x, double y);
    // The viewport as PNG bytes.
    std::string Screenshot();
    // Every URL the page asked for since Open(), itself included.
    const std::vector<std::string>& RequestedUrls() const { return requested_; }
    // The page's errors since Open(): exceptions, and what the console logs as an error (a
    // request refused by the page's content security policy among them).
    const std::vector<std::string>& Errors() const { return errors_; }

  private:
    nlohmann::json Call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                        bool inPage = true);
    nlohmann::json Next();
    void Note(const nlohmann::json& event);

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::chrono::seconds patience_;
    std::string pending_;
    int nextId_ = 1;
    std::string session_;
    bool loaded_ = false;
    std::vector<std::string> requested_;
    std::vector<std::string> errors_;
};

// Whether Debian's Chromium is installed, as the set-up installs it.
bool HeadlessBrowserInstalled();

}  // namespace tarvelin::test
