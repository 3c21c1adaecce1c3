#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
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
    const QSize frame = window->frameGeometry().size().expandedTo(window->size());
    window->move(screen ? fitOnScreen(wanted, frame, screen->availableGeometry()) : wanted);
}
