/*
 * Gives a label the behaviour of a link. A left click released on it and a screen reader's press
 * end the same way: each goes ahead only with a valid address and calls the one opener that all
 * links share, so setOpener changes both at once. The accessible interface keeps no copy of the
 * caption or address but asks the widget each time.
 */
#include "HotLink.h"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QMouseEvent>

namespace {

void openWithDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

HotLink::Opener &opener()
{
    static HotLink::Opener open = openWithDesktop;
    return open;
}

// A screen reader meets a link, named by its caption, that it can press.
class HotLinkAccessible : public QAccessibleWidget
{
public:
    explicit HotLinkAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Link) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<HotLink *>(widget())->text();
        if (t == QAccessible::Value)
            return static_cast<HotLink *>(widget())->url().toString();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        auto *link = static_cast<HotLink *>(widget());
        if (name == pressAction() && link->url().isValid())
            opener()(link->url());
    }
};

} // namespace

QAccessibleInterface *HotLink::accessibleFactory(const QString &className, QObject *object)
{
    // The interface casts its widget to HotLink unchecked, so this name test is what keeps the
    // casts valid; nullptr lets Qt try its other factories.
    if (className == QLatin1String("HotLink") && object && object->isWidgetType())
        return new HotLinkAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

HotLink::HotLink(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
}

void HotLink::setOpener(Opener open)
{
    // An empty function puts the default back, so callers can use the stored one without testing
    // it.
    opener() = open ? std::move(open) : openWithDesktop;
}

void HotLink::setHot(bool hot)
{
    QFont f = font();
    f.setUnderline(hot);
    setFont(f);
    // The label paints with its foreground role, which follows the background role it inherits (on the
    // window's button face that is ButtonText, not WindowText).
    const QPalette::ColorRole ink = foregroundRole();
    QPalette p = palette();
    // The link's own palette may still hold the blue, so the normal colour is taken from the
    // parent.
    p.setColor(ink, hot              ? QColor(Qt::blue)
                    : parentWidget() ? parentWidget()->palette().color(ink)
                                     : QColor(Qt::black));
    setPalette(p);
}

void HotLink::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setHot(true);
}

void HotLink::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setHot(false);
}

void HotLink::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label opens nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_url.isValid())
        opener()(m_url);
}
