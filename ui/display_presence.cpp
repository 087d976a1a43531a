/*
 * Judges from the arguments and the environment alone whether Qt could find a display, and, once
 * Qt runs, whether its platform shows anything.
 */
#include "ui/display_presence.h"

#include <QGuiApplication>
#include <cstdlib>
#include <string_view>

namespace tarvelin::ui {
namespace {

// A variable set to an empty string counts as unset.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool NoDisplayToStartOn(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view option(argv[i]);
        if (option.starts_with("--")) {
            option.remove_prefix(1);  // Qt takes its options with two dashes too
        }
        // The option's presence is enough; its value is left for Qt to judge.
        if (option == "-platform" || option == "-display") {
            return false;
        }
    }
    // May be null, so it is tested before a string_view is made of it.
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return !IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") &&
           (session == nullptr || std::string_view(session) != "wayland");
}

bool PlatformIsUnseen() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

}  // namespace tarvelin::ui
