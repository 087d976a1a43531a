#include "ui/dialog_outlets.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "tests/ui/ui_doubles.h"

using tarvelin::test::Shown;

class DialogOutletsTest : public QObject {
    Q_OBJECT

  private slots:
    void barShowsClampedPositions_data();
    void barShowsClampedPositions();
    void messagesNameTheirCaptionOrTheTitle();
};

void DialogOutletsTest::barShowsClampedPositions_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("shown");

    QTest::newRow("below the range") << -7 << 0;
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("inside") << 37 << 37;
    QTest::newRow("end") << 100 << 100;
    QTest::newRow("past the end") << 106 << 100;
    QTest::newRow("far past the end") << INT_MAX << 100;
}

void DialogOutletsTest::barShowsClampedPositions() {
    QFETCH(int, position);
    QFETCH(int, shown);

    QWidget owner;
    QLabel status;
    QProgressBar bar;
    bar.setValue(50);
    tarvelin::test::RecordingPresenter presenter;
    tarvelin::ui::DialogOutlets outlets(status, bar, presenter, owner);
    outlets.SetProgress(position);
    QCOMPARE(bar.value(), shown);
}

void DialogOutletsTest::messagesNameTheirCaptionOrTheTitle() {
    QWidget owner;
    QLabel status;
    QProgressBar bar;
    tarvelin::test::RecordingPresenter presenter;
    tarvelin::ui::DialogOutlets outlets(status, bar, presenter, owner);

    outlets.SetStatus("first");
    outlets.SetStatus("DataShift，Please Wait......");
    outlets.ShowMessage("Data Delete！");
    outlets.ShowMessage("data switch ok！", "info");

    QCOMPARE(status.text(), QString("DataShift，Please Wait......"));
    QCOMPARE(presenter.shown,
             (QStringList{Shown("tarvelin", "Data Delete！"), Shown("info", "data switch ok！")}));
}

QTEST_MAIN(DialogOutletsTest)
#include "dialog_outlets_test.moc"
