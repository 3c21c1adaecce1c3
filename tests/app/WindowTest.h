#pragma once
// Shared by the window tests: main() with the program's own application object (whose event delivery is
// the general error handler), opening the window as the program does, and the frame most window tests
// share.

#include "FakeDialogs.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "QtTestTry.h"
#include "ZeroneApplication.h"

#include <QApplication>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Counts the paints of a widget; `atFirst`, when given, is called at the first, before the widget draws.
class PaintCount final : public QObject
{
public:
    explicit PaintCount(QWidget *widget, std::function<void()> atFirst = {}) : m_atFirst(std::move(atFirst))
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && ++count == 1 && m_atFirst)
            m_atFirst();
        return false;
    }

private:
    std::function<void()> m_atFirst;
};

// Shows a new main window and makes it the active one; false when it never appears (check with QVERIFY, so
// that the calling test stops).
[[nodiscard]] inline bool openWindow(std::unique_ptr<MainWindow> &window)
{
    window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return false;
    window->activateWindow();
    return QTest::qWaitFor([&] { return window->isActiveWindow(); });
}

// Closes the window (when open), then takes the prepared dialogs away; false when a top-level window is
// left behind.
[[nodiscard]] inline bool closeWindow(std::unique_ptr<MainWindow> &window,
                                      std::unique_ptr<FakeDialogs> &dialogs)
{
    window.reset();
    dialogs.reset();
    return QApplication::topLevelWidgets().isEmpty();
}

// The frame of a window test: a folder of the test's own as the program's folder, and a fresh window with
// dialogs answered in advance for every test function. QtTest runs these slots as the test class's own; a
// test class that needs more declares its own slot and calls the one here first.
class WindowTest : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ProgramFolder::setOverride(dir.path());
    }
    void cleanupTestCase() { ProgramFolder::setOverride({}); }
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
    }
    void cleanup() { QVERIFY(closeWindow(w, dialogs)); }

protected:
    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<MainWindow> w;
};

#define ZERONE_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        ZeroneApplication app(argc, argv);                                                                   \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
