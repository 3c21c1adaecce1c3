#pragma once
// Controls at fixed places, as the window has them, in a window that may be laid out right to left. A place
// is given as it is left to right (x from the parent's left edge). Where the parent is laid out right to left
// (Qt's Hebrew, Arabic, Persian or Urdu translation turns the application so) the control stands at the
// mirror image of that place, x from the parent's right edge, as Qt's layouts and GTK mirror theirs: the
// window is wholly mirrored, never half. A control that sizes itself to its text later (a label) keeps the
// edge it grows from: its left edge left to right, its right edge right to left.

#include <QPoint>
#include <QRect>

class QWidget;

// Puts `control` at `place` (left-to-right coordinates in its parent), mirrored where the parent is.
void placeAt(QWidget *control, const QRect &place);
// The same with the control's own size; a later change of its size keeps its place.
void placeAt(QWidget *control, QPoint topLeft);
// The control's left edge as it stands left to right: its x, or in a mirrored parent the x it mirrors.
int placedLeft(const QWidget *control);
// The parent's inner right edge (its contents rectangle's), left to right.
int placedInnerRight(const QWidget *parent);
