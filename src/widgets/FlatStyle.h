#pragma once
// The window's styling component: the flat Fusion look for buttons, edits, drop-down lists and group boxes,
// unless the user or the desktop chose a style of their own, which is then kept. Made after the window's
// controls, it gives the group boxes among them (of the window it is made for) a frame drawn in code.

#include <QObject>

class QPushButton;

class FlatStyle : public QObject
{
    Q_OBJECT
public:
    explicit FlatStyle(QObject *parent = nullptr);

    // Makes `button` the window's default button, drawn as one but still: Windows' own style (windowsvista)
    // pulses a default button for as long as its window is active, repainting it many times a second, which
    // costs an idle window a tenth of a core. The pulse is held at its first frame, the default look.
    static void makeStillDefault(QPushButton *button);
};
