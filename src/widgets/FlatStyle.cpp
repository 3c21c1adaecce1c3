#include "FlatStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

FlatStyle::FlatStyle(QObject *parent) : QObject(parent)
{
    // A style the user chose (QT_STYLE_OVERRIDE) or the desktop's platform theme chose stays. Qt falls back
    // to its bare "Windows" style only when nobody chose; then the flat look is Fusion.
    if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        return;
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
}
