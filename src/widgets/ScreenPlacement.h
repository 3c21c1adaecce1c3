#pragma once
// Where a window opens: at its own place when it fits there, otherwise moved just enough to fit.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// `wanted` when a window of `size` placed there lies inside `available`; otherwise the nearest point that
// keeps it inside (its top-left corner inside when it is larger than `available`).
QPoint fitOnScreen(QPoint wanted, QSize size, const QRect &available);

// Moves `window` to `wanted` on the screen that holds that point (the primary screen when none does), fitted
// to that screen's available area.
void placeOnScreen(QWidget *window, QPoint wanted);
