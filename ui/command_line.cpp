/*
 * Goes through the command line once, left to right, and stops at the first argument that neither
 * the program nor Qt would take. Each one is compared with the program's own options as typed,
 * then, less one of two leading dashes, with the tables of Qt's options. The result is a view into
 * argv, so it is valid only as long as argv is.
 */
#include "ui/command_line.h"

#include <algorithm>

namespace tarvelin::ui {
namespace {

// QGuiApplication's, QApplication's and the X11 platform's options, in their one-dash form.
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount", "-nograb",
                                         "-dograb",  "-sync",        "-cmap"};
constexpr std::string_view kQtOptionsWithValue[] = {"-platform",      "-platformpluginpath",
                                                    "-platformtheme", "-plugin",
                                                    "-qmljsdebugger", "-qwindowgeometry",
                                                    "-geometry",      "-qwindowtitle",
                                                    "-title",         "-qwindowicon",
                                                    "-icon",          "-session",
                                                    "-style",         "-stylesheet",
                                                    "-display",       "-name",
                                                    "-dialogs",       "-visual",
                                                    "-ncols",         "-im",
                                                    "-inputstyle"};
// The ones that Qt also takes as -option=value.
constexpr std::string_view kQtOptionsJoined[] = {"-qmljsdebugger", "-style", "-stylesheet"};

template <std::size_t n>
bool OneOf(std::string_view option, const std::string_view (&names)[n]) {
    return std::find(std::begin(names), std::end(names), option) != std::end(names);
}

// Only the part before the first '=' is looked up: "-style=fusion" passes as "-style", while
// "-platform=xcb" does not, as "-platform" takes its value as a separate argument.
bool JoinedQtOption(std::string_view option) {
    const std::size_t equals = option.find('=');
    return equals != std::string_view::npos && OneOf(option.substr(0, equals), kQtOptionsJoined);
}

}  // namespace

std::optional<std::string_view> UnknownArgument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (std::find(kOwnOptions.begin(), kOwnOptions.end(), argument) != kOwnOptions.end()) {
            continue;
        }
        std::string_view option = argument;
        if (option.starts_with("--")) {
            option.remove_prefix(1);  // Qt takes its options with two dashes too
        }
        if (OneOf(option, kQtOptionsWithValue)) {
            // When the option comes last, i passes argc and the loop ends with nothing reported.
            ++i;  // its value, whatever it looks like
        } else if (!OneOf(option, kQtFlags) && !JoinedQtOption(option)) {
            // Gives back the argument as typed, with both dashes; a plain word such as
            // "points.txt" ends up here too.
            return argument;
        }
    }
    return std::nullopt;
}

}  // namespace tarvelin::ui
