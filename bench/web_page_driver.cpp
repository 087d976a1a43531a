// Opens a web page that tarvelin-cli map wrote in headless Chromium, ROUNDS times, each in a
// fresh tab of one browser started before the first, and prints for each round the seconds
// from the navigation to the page shown (its points drawn and the map's ready mark set):
//   web_page_driver PAGE.html PROFILE_FOLDER [ROUNDS]
// Every request for another host goes to a port on 127.0.0.1 that nothing listens on.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tests/support/headless_browser.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: web_page_driver PAGE.html PROFILE_FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::string url = "file://" + std::filesystem::absolute(argv[1]).string();
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 3;
    try {
        tarvelin::test::HeadlessBrowser browser(argv[2], "9", std::chrono::seconds(120));
        for (int round = 0; round < rounds; ++round) {
            const auto started = std::chrono::steady_clock::now();
            browser.Open(url);
            browser.WaitFor("document.getElementById('map').dataset.ready === 'true'");
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            const std::string markers =
                browser.Evaluate("document.getElementById('map').dataset.markers");
            std::printf("open %.3f markers %s\n", took.count(), markers.c_str());
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
