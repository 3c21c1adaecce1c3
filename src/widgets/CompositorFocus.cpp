#include "CompositorFocus.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef ZERONE_WAYLAND
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#endif

namespace CompositorFocus {

wl_display *qtWaylandConnection()
{
#ifdef ZERONE_WAYLAND
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
#else
    return nullptr;
#endif
}

void awaitFocusBack(QWidget *window)
{
    wl_display *display = qtWaylandConnection();
    QWindow *handle = window ? window->window()->windowHandle() : nullptr;
    if (!display || !handle || !handle->isVisible())
        return;
    const QDeadlineTimer deadline(500);
    while (QGuiApplication::focusWindow() != handle && !deadline.hasExpired()) {
        QEventLoop loop;
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        // Keys typed meanwhile wait, in order, for the window that is about to have the focus.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
#ifdef ZERONE_WAYLAND
    // Qt asked for the activation as the focus came back; this round trip on Qt's own queue brings the
    // answer, and Qt sends the activation itself while the window still has the focus.
    if (QGuiApplication::focusWindow() == handle)
        wl_display_roundtrip(display);
#endif
}

} // namespace CompositorFocus
