/*
 * Checks a label that shortens text too wide for it, by what it paints and by what it reports. One
 * test grabs the elided label and a plain QLabel as images and wants them equal; the other sets
 * three widths in turn and follows the shown text, while text() must stay whole.
 */
#include "ui/middle_elided_label.h"

#include <QTest>

using tarvelin::ui::MiddleElidedLabel;

namespace {

QImage Painted(QLabel& label, const QString& text, int width) {
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
    label.resize(width, 27);
    return label.grab().toImage();
}

}  // namespace

class MiddleElidedLabelTest : public QObject {
    Q_OBJECT

  private slots:
    void paintsWhatAPlainLabelPaintsOfTheShownText_data();
    void paintsWhatAPlainLabelPaintsOfTheShownText();
    void longTextIsShortenedInTheMiddleAtEachWidth();
};

void MiddleElidedLabelTest::paintsWhatAPlainLabelPaintsOfTheShownText_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("fits") << "data ok!，fileName:/tmp/earth.txt";
    QTest::newRow("too long") << "data ok!，fileName:/home/user/" + QString(80, u'x') +
                                     "/earth.txt";
}

void MiddleElidedLabelTest::paintsWhatAPlainLabelPaintsOfTheShownText() {
    QFETCH(QString, text);

    MiddleElidedLabel elided;
    const QImage painted = Painted(elided, text, 300);
    QLabel plain;
    // ShownText depends on the width, so it is read only after Painted has resized the elided
    // label to 300.
    QCOMPARE(painted, Painted(plain, elided.ShownText(), 300));
}

void MiddleElidedLabelTest::longTextIsShortenedInTheMiddleAtEachWidth() {
    const QString whole = "data ok!，fileName:/home/user/" + QString(80, u'x') + "/earth.txt";
    MiddleElidedLabel label;
    label.setText(whole);

    label.resize(300, 27);
    const QString shown = label.ShownText();
    QVERIFY2(shown.startsWith("data ok!") && shown.endsWith("/earth.txt") &&
                 shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= 300);
    QCOMPARE(label.text(), whole);

    label.resize(600, 27);
    QVERIFY(label.ShownText().size() > shown.size());
    // The 10 spare pixels keep the whole text clear of the limit, so nothing may be cut.
    label.resize(label.fontMetrics().horizontalAdvance(whole) + 10, 27);
    QCOMPARE(label.ShownText(), whole);
}

QTEST_MAIN(MiddleElidedLabelTest)
#include "middle_elided_label_test.moc"
