#pragma once
// The window's styling component: one flat, consistent look for buttons, edits, drop-down lists and group
// boxes, whatever the desktop's theme. The window's fixed layout is drawn for it.

#include <QObject>

class FlatStyle : public QObject
{
    Q_OBJECT
public:
    explicit FlatStyle(QObject *parent = nullptr);
};
