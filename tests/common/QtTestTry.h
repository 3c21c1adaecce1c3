// QtTest for the window's tests. From Qt 6.7 on, the QTRY_ macros take their timeout as std::chrono and
// convert its count to int inside the test's own code, which -Wconversion reports at every wait. Here that
// one conversion is written out, in Qt's own loop; the expression a test waits for is compiled with every
// warning as before.
#pragma once

#include <QTest>
#include <chrono>

#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
namespace QtTestTry {
constexpr int milliseconds(std::chrono::milliseconds timeout)
{
    return static_cast<int>(timeout.count());
}
} // namespace QtTestTry

// clang-format off
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeoutAsGiven) \
    const int qt_test_timeoutValue = QtTestTry::milliseconds([&] { \
        using namespace std::chrono_literals; /* the default timeout is 5s */ \
        return std::chrono::milliseconds{timeoutAsGiven}; \
    }()); \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50; \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) } \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
// clang-format on
#endif
