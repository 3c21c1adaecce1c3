#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

QPoint fitOnScreen(QPoint wanted, QSize size, const QRect &available)
{
    const auto fit = [](int at, int length, int low, int high) {
        return std::max(low, std::min(at, high - length + 1));
    };
    return {fit(wanted.x(), size.width(), available.left(), available.right()),
            fit(wanted.y(), size.height(), available.top(), available.bottom())};
}

void placeOnScreen(QWidget *window, QPoint wanted)
{
    QScreen *screen = QGuiApplication::screenAt(wanted);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The frame counts too. Before the window is shown Qt knows it only once the window exists where the
    // system draws the frame (Windows); a window manager's frame (X11, Wayland) is known only when it is
    // drawn, so there the window is not made early.
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        window->winId();
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize frame = window->frameGeometry().size().expandedTo(window->size().grownBy(margins));
    window->move(screen ? fitOnScreen(wanted, frame, screen->availableGeometry()) : wanted);
}
