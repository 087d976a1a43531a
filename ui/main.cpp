#include <QApplication>
#include <csignal>
#include <iostream>

#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/tarvelin_app.h"

int main(int argc, char** argv) {
    // A file-size limit must show up as a failed write that is reported, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication application(argc, argv);
    tarvelin::ui::DialogFileChooser chooser;
    tarvelin::ui::BoxMessagePresenter presenter;
    tarvelin::ui::CTarvelinApp app(chooser, presenter);
    try {
        app.InitInstance();
    } catch (const tarvelin::ui::LockError& error) {
        std::cerr << "tarvelin: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
