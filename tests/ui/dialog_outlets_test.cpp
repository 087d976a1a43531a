/*
 * Drives DialogOutlets on the real dialog's status line and progress bar, first by direct calls
 * and then from a job given to RunOnJobThread. What goes in through the outlets is read back from
 * the two widgets and from the recording presenter. The job-thread tests check the order of calls,
 * that a message holds the job until it is answered, that the user-interface thread keeps handling
 * events, and that an exception reaches the caller.
 */
#include "ui/dialog_outlets.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <future>
#include <stdexcept>

#include "tests/ui/dialog_rig.h"
#include "tests/ui/ui_doubles.h"
#include "ui/job_thread.h"

using tarvelin::test::Shown;

class DialogOutletsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs each private slot as a test; one with a twin ending in _data runs once for each
    // row the twin adds.
    void barShowsClampedPositions_data();
    void barShowsClampedPositions();
    void messagesAreWordedAndCaptionedByKind();
    void jobThreadDeliversCallsInOrderAndAMessageHoldsTheJob();
    void jobThreadKeepsTheEventQueueRunningWhileAStepBlocks();
    void jobThreadPassesOnWhatTheJobThrew();
};

namespace {

// Outlets on the real dialog's status line and progress bar, its messages answered by the rig.
struct OutletsRig {
    // Members are initialised in the order they are declared, so the dialog must come before the
    // references into it and before the outlets built on them.
    tarvelin::test::DialogRig dialog;
    QLabel& status = dialog.Find<QLabel>("statusLine");
    QProgressBar& bar = dialog.Find<QProgressBar>("progressBar");
    tarvelin::test::RecordingPresenter& presenter = dialog.presenter;
    tarvelin::ui::DialogOutlets outlets{status, bar, presenter, *dialog.dialog};
};

}  // namespace

void DialogOutletsTest::barShowsClampedPositions_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("shown");

    QTest::newRow("below the range") << -7 << 0;
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("inside") << 37 << 37;
    QTest::newRow("end") << 100 << 100;
    QTest::newRow("past the end") << 106 << 100;
    // With INT_MAX, adding anything to the position before clamping it would overflow.
    QTest::newRow("far past the end") << INT_MAX << 100;
}

void DialogOutletsTest::barShowsClampedPositions() {
    QFETCH(int, position);
    QFETCH(int, shown);

    OutletsRig rig;
    // Starting from 50 makes every row a visible change: a bar that ignored -7 would still show 50
    // instead of 0.
    rig.outlets.SetProgress(50);
    rig.outlets.SetProgress(position);
    // The bar is read only after Flush, so the result does not depend on when a position is passed
    // on to it.
    rig.outlets.Flush();
    QCOMPARE(rig.bar.value(), shown);
}

void DialogOutletsTest::messagesAreWordedAndCaptionedByKind() {
    OutletsRig rig;
    auto& outlets = rig.outlets;

    // The jobs' texts in the devices' wording, captioned by their kind.
    outlets.SetStatus("first");
    outlets.SetStatus(tarvelin::Text(tarvelin::JobText::kExportStarts));
    QCOMPARE(rig.status.text(), QString("DataShift，Please Wait......"));
    outlets.SetStatus(tarvelin::Text(tarvelin::JobText::kEarthWrittenTo, "e.txt"));
    QCOMPARE(rig.status.text(), QString("data ok!，fileName:e.txt"));
    // A notice and an error are captioned "tarvelin" and a completion "info"; a caption given as
    // text, as in the last call, is used as it stands.
    outlets.ShowMessage(tarvelin::Text(tarvelin::JobText::kNothingToDelete),
                        tarvelin::MessageKind::kNotice);
    outlets.ShowMessage("disk full", tarvelin::MessageKind::kError);
    outlets.ShowMessage(tarvelin::Text(tarvelin::JobText::kPackagingDone),
                        tarvelin::MessageKind::kCompletion);
    outlets.ShowMessage("sorry！You did not select the file！", "ifor");

    QCOMPARE(rig.presenter.shown,
             (QStringList{Shown("tarvelin", "Data Delete！"), Shown("tarvelin", "disk full"),
                          Shown("info", "data switch ok！"),
                          Shown("ifor", "sorry！You did not select the file！")}));
}

void DialogOutletsTest::jobThreadDeliversCallsInOrderAndAMessageHoldsTheJob() {
    OutletsRig rig;
    // Atomic because the job's thread writes it while the user-interface thread reads it in the
    // presenter.
    std::atomic<bool> pastTheMessage = false;
    bool jobHeldByTheMessage = false;
    QString statusWithTheMessage;
    rig.presenter.whilePresented = [&] {
        jobHeldByTheMessage = !pastTheMessage;
        statusWithTheMessage = rig.status.text();
    };

    const bool result = tarvelin::ui::RunOnJobThread(rig.outlets, [&](tarvelin::Outlets& outlets) {
        outlets.SetStatus("first");
        // Whole-number division gives each position from 0 to 99 ten times, so the message has a
        // long run of calls ahead of it that it must not overtake.
        for (int line = 0; line < 1000; ++line) {
            outlets.SetProgress(line / 10);
        }
        outlets.ShowMessage("held", tarvelin::MessageKind::kCompletion);
        pastTheMessage = true;
        outlets.SetStatus("last");
        // No Flush follows: RunOnJobThread must have brought "last" and the clamped 250 to the
        // widgets by the time it returns.
        outlets.SetProgress(250);
        return true;
    });

    QVERIFY(result);
    QVERIFY(jobHeldByTheMessage);
    QCOMPARE(statusWithTheMessage, QString("first"));
    QCOMPARE(rig.presenter.shown, QStringList{Shown("info", "held")});
    // The end shows at once, with no message after it.
    QCOMPARE(rig.status.text(), QString("last"));
    QCOMPARE(rig.bar.value(), 100);
}

void DialogOutletsTest::jobThreadKeepsTheEventQueueRunningWhileAStepBlocks() {
    OutletsRig rig;
    // The job's one long step ends only when a timer of the user-interface thread has fired,
    // which needs its event queue run while the job works.
    std::promise<void> timerFired;
    // The timer can fire only if the event queue runs inside RunOnJobThread, as the test starts no
    // event loop itself.
    QTimer::singleShot(0, [&] { timerFired.set_value(); });

    const bool result = tarvelin::ui::RunOnJobThread(rig.outlets, [&](tarvelin::Outlets&) {
        // If the queue stands still, the wait ends after 20 seconds with false, so the test fails
        // instead of hanging.
        return timerFired.get_future().wait_for(std::chrono::seconds(20)) ==
               std::future_status::ready;
    });
    QVERIFY(result);
}

void DialogOutletsTest::jobThreadPassesOnWhatTheJobThrew() {
    OutletsRig rig;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                             tarvelin::ui::RunOnJobThread(rig.outlets, [](tarvelin::Outlets&) {
                                 throw std::bad_alloc();
                                 // Not reached; it gives the lambda the result type bool, which
                                 // would otherwise be void.
                                 return true;
                             }));
}

QTEST_MAIN(DialogOutletsTest)
#include "dialog_outlets_test.moc"
