// The window's wait for work as the user meets it: the busy pointer only after half a second and gone when
// the wait ends, Escape anywhere asks the work to stop and reaches nothing else, and after the wait the key
// is the window's again.
#include "BusyWait.h"
#include "QtTestTry.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

// A field that counts the Escape presses it gets.
class Field : public QLineEdit
{
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        QLineEdit::keyPressEvent(event);
    }
};

bool busyPointer()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BusyCursor;
}

} // namespace

class TestBusyWait : public QObject
{
    Q_OBJECT

private slots:
    void theBusyPointerAfterHalfASecond()
    {
        int checks = 0;
        bool shown = false;
        QElapsedTimer since;
        qint64 shownAfter = -1;
        BusyWait wait(
            [&] {
                ++checks;
                if (wait.stillGoing() && !shown) {
                    shown = true;
                    shownAfter = since.elapsed();
                }
            },
            [] {});
        since.start();
        wait.start();
        QVERIFY(wait.isWaiting());
        QVERIFY(!wait.shows());
        QVERIFY(!busyPointer());
        QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
        QCOMPARE_GE(shownAfter, 500);
        QVERIFY(wait.shows());
        QVERIFY(busyPointer());
        QVERIFY(checks > 1);
        wait.end();
        QVERIFY(!wait.isWaiting());
        QVERIFY(!wait.shows());
        QVERIFY(!busyPointer());
        const int ended = checks;
        QTest::qWait(50); // no check comes after the end
        QCOMPARE(checks, ended);
    }

    void escapeAsksTheWorkToStopAndGoesNoFurther()
    {
        Field field;
        field.show();
        field.activateWindow();
        field.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        int escapes = 0;
        BusyWait wait([] {}, [&] { ++escapes; });
        wait.start();
        QTest::keyClick(&field, Qt::Key_Escape);
        QCOMPARE(escapes, 1);
        QCOMPARE(field.escapes, 0);
        QTest::keyClick(&field, Qt::Key_A); // other keys go where they went
        QCOMPARE(field.text(), QStringLiteral("a"));
        wait.end();
        QTest::keyClick(&field, Qt::Key_Escape);
        QCOMPARE(escapes, 1);
        QCOMPARE(field.escapes, 1);
    }
};

QTEST_MAIN(TestBusyWait)
#include "tst_busywait.moc"
