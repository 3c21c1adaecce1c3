#pragma once
// main() for window tests: they need the program's own application object, whose event delivery is the
// general error handler.

#include "ZeroneApplication.h"

#include <QTest>

#define ZERONE_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        ZeroneApplication app(argc, argv);                                                                   \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
