/*
 * A label that acts as a link: it turns blue and underlined under the pointer and passes its URL
 * to an opener when clicked. The opener is shared by all links and defaults to the desktop's
 * handler, which setOpener() can replace.
 */
#include "HotLink.h"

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

} // namespace

HotLink::HotLink(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
}

void HotLink::setOpener(Opener open)
{
    // An empty opener restores the default, so the call in mouseReleaseEvent() has a target.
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
    // When the pointer leaves, the colour is taken from the parent again, as this label's own
    // palette still holds the blue.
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
    // Releasing outside the label does nothing, so a press can be cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_url.isValid())
        opener()(m_url);
}
