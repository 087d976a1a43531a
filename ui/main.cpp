/*
 * Starts the program in stages, each of which may end it with an exit status: help and version
 * first, then the check for unknown options, then the check for a display, and only then Qt and
 * the dialog. The checks before Qt report on the standard streams, since no window can be shown
 * yet.
 */
#include <QApplication>
#include <csignal>
#include <iostream>
#include <string_view>

#include "core/version.h"
#include "jobs/front_end_steps.h"
#include "ui/command_line.h"
#include "ui/display_presence.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/tarvelin_app.h"

namespace {

// Tells a mistyped command line from the other failures, which exit with 1.
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit must show up as a failed write that is reported, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);

    // Answered before Qt starts, so that it needs neither a display nor the staging store.
    bool inDataFolder = false;
    // The first of the help and version options wins, even beside an unknown option, as those are
    // looked for only after this loop. The data folder option is just noted here and takes effect
    // when the application object is made.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option(argv[i]);
        if (option == tarvelin::ui::kDataFolderOption) {
            inDataFolder = true;
        }
        if (option == tarvelin::ui::kVersionOption) {
            std::cout << "tarvelin " << tarvelin::kVersion << '\n';
            // The flush brings out a failed write, to a full disk for instance, while the exit
            // status can still report it.
            return std::cout.flush() ? 0 : 1;
        }
        if (option == tarvelin::ui::kHelpOption || option == tarvelin::ui::kShortHelpOption) {
            std::cout
                << "Usage: tarvelin [--data-folder] [--help] [--version] [Qt options such as\n"
                   "       -platform NAME]\n"
                   "The dialog that makes data packages and Earth text files from GPS point\n"
                   "lists. It needs the staging database GpsData.mdb in the current folder\n"
                   "(tarvelin-cli init-db makes one); tarvelin-cli runs the same jobs without\n"
                   "the dialog.\n"
                   "  --data-folder  work in the program's own folder, $XDG_DATA_HOME/tarvelin\n"
                   "                 (~/.local/share/tarvelin), made with its GpsData.mdb on\n"
                   "                 first use; the desktop menu starts it so\n";
            return std::cout.flush() ? 0 : 1;
        }
    }

    if (const auto unknown = tarvelin::ui::UnknownArgument(argc, argv)) {
        std::cerr << "tarvelin: unknown option \"" << *unknown
                  << "\"; tarvelin --help lists the options\n";
        return kExitUsage;
    }
    if (tarvelin::ui::NoDisplayToStartOn(argc, argv)) {
        std::cerr << "tarvelin: no display to show the dialog on (DISPLAY and WAYLAND_DISPLAY are "
                     "unset): start it in a desktop session, under xvfb-run, or unseen with "
                     "-platform offscreen\n";
        return 1;
    }
    try {
        // Comes after the checks above because Qt removes the options it recognises from argc and
        // argv, and before PlatformIsUnseen, which needs the running application.
        QApplication application(argc, argv);
        tarvelin::ui::DialogFileChooser chooser;
        // Both presenters are declared before the app, which is given a reference to one of them,
        // so they are destroyed after it.
        tarvelin::ui::BoxMessagePresenter boxes;
        tarvelin::ui::UnseenMessagePresenter unseen;
        tarvelin::ui::MessagePresenter* presenter = &boxes;
        if (tarvelin::ui::PlatformIsUnseen()) {
            presenter = &unseen;
        }
        tarvelin::ui::CTarvelinApp app(chooser, *presenter,
                                       inDataFolder ? tarvelin::ui::WorkingFolder::kDataFolder
                                                    : tarvelin::ui::WorkingFolder::kCurrent);
        return app.InitInstance();
    } catch (const tarvelin::ui::LockError& error) {
        // Caught ahead of the general handler, which would put "stopped:" before the message.
        std::cerr << "tarvelin: " << error.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "tarvelin: stopped: "
                  << tarvelin::EscapedFailureReason(std::current_exception()) << '\n';
        return 1;
    }
}
