#pragma once
// The window's styling component: the flat Fusion look for buttons, edits, drop-down lists and group boxes,
// unless the user or the desktop chose a style of their own, which is then kept.

#include <QObject>

class FlatStyle : public QObject
{
    Q_OBJECT
public:
    explicit FlatStyle(QObject *parent = nullptr);
};
