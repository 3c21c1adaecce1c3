#include "FlatStyle.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QEvent>
#include <QPushButton>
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

namespace {

// Holds a style's pulse animation of the button it watches at the frame it has: the style keeps and paints a
// held animation and starts no other while it exists; short state transitions (hover, press) run as before.
class PulseHolder final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleAnimationUpdate)
            for (QAbstractAnimation *animation :
                 watched->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly))
                if (animation->inherits("QWindowsVistaPulse") &&
                    animation->state() == QAbstractAnimation::Running)
                    animation->pause();
        return false;
    }
};

} // namespace

void FlatStyle::makeStillDefault(QPushButton *button)
{
    button->setDefault(true);
    button->installEventFilter(new PulseHolder(button));
}
