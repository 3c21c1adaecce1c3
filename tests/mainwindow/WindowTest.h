#pragma once
// Shared by the window tests: main() with the program's own application object (whose event delivery is
// the general error handler), and opening the window as the program does.

#include "ZeroneApplication.h"
#include "frmMainUnit.h"

#include <QTest>
#include <memory>

// Shows a new main window and makes it the active one; the calling test fails if it never appears.
inline void openWindow(std::unique_ptr<TfrmMain> &window)
{
    window = std::make_unique<TfrmMain>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
}

#define ZERONE_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        ZeroneApplication app(argc, argv);                                                                   \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
