#include "CaptionDirection.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

// Whether the first strong character of `text` is written left to right.
bool startsLeftToRight(const QString &text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return true;
        case QChar::DirR:
        case QChar::DirAL:
            return false;
        default:
            break;
        }
    }
    return false;
}

class CaptionDirectionStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        if (painter->layoutDirection() == Qt::RightToLeft && startsLeftToRight(text)) {
            // A left-to-right mark at each end of the caption's letters, so that a colon at its end belongs
            // to its own direction; the spaces around it keep their room on the mirrored sides, as the
            // window is mirrored (a counter's caption keeps its gap towards the counter).
            const QChar mark(0x200E);
            qsizetype first = 0, last = text.size();
            while (first < last && text.at(first).isSpace())
                ++first;
            while (last > first && text.at(last - 1).isSpace())
                --last;
            const QFontMetrics metrics = painter->fontMetrics();
            const QRect room = rect.adjusted(metrics.horizontalAdvance(text.mid(last)), 0,
                                             -metrics.horizontalAdvance(text.left(first)), 0);
            const QString shown = mark + text.mid(first, last - first) + mark;
            QProxyStyle::drawItemText(painter, room, flags, pal, enabled, shown, textRole);
            return;
        }
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
    }
};

} // namespace

void drawCaptionsInTheirDirection(QWidget *window)
{
    if (!window->isRightToLeft())
        return;
    // One proxy per style in use (the application's, and any a control was given, such as the group boxes'
    // frame), owned by the application: widgets do not own the style they are given.
    QHash<QStyle *, QStyle *> proxies;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        QStyle *used = control->style();
        QStyle *&proxy = proxies[used];
        if (!proxy) {
            QStyle *base = used == QApplication::style() ? QStyleFactory::create(used->name()) : used;
            if (!base)
                continue;
            proxy = new CaptionDirectionStyle(base);
            proxy->setParent(qApp);
        }
        control->setStyle(proxy);
    }
}
