/*
 * Switches the whole application to Qt's Fusion style unless it is already in use; if Fusion
 * cannot be created, the current style stays.
 */
#include "FlatStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

FlatStyle::FlatStyle(QObject *parent) : QObject(parent)
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
}
