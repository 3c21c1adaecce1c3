/*
 * Turns captions with "&" marks into what labels, window titles and screen readers need, and fits
 * a counter's number beside its caption. Setting a label's caption compares the shown text before
 * and after, so that tiedLabelChanged() runs only on a visible change.
 */
#include "Captions.h"

#include "MirroredPlace.h"
#include "TiedLabels.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocumentFragment>

QString labelCaptionHtml(const QString &caption)
{
    QString html;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        QChar c = caption.at(i);
        bool underline = false;
        if (c == QLatin1Char('&')) {
            if (i + 1 >= caption.size())
                break;
            // Steps over the mark and takes the next character: "&&" gives a plain "&", "&x" an
            // underlined x.
            c = caption.at(++i);
            underline = c != QLatin1Char('&');
        }
        // HTML would collapse a run of spaces into one; non-breaking ones keep them all.
        const QString escaped = QString(c).toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
        html += underline ? QLatin1String("<u>") + escaped + QLatin1String("</u>") : escaped;
    }
    return html;
}

QString withoutAccessKeys(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&')
            shown += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == u'&')
            shown += caption[++i];
    }
    return shown;
}

void setLabelCaption(QLabel *label, const QString &caption)
{
    const bool hasAccessMark = caption.contains(QLatin1Char('&'));
    const QString before = labelShownText(label);
    label->setTextFormat(hasAccessMark ? Qt::RichText : Qt::PlainText);
    label->setText(hasAccessMark ? labelCaptionHtml(caption) : caption);
    label->adjustSize();
    if (labelShownText(label) != before)
        tiedLabelChanged(label);
}

QString labelShownText(const QLabel *label)
{
    const QString text = label->textFormat() == Qt::RichText
                             ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                             : label->text();
    return text.trimmed();
}

void setWindowCaption(QWidget *window, const QString &caption)
{
    QString title = caption.left(MaxCaptionLength);
    // Qt shows a doubled placeholder as a literal one. Doubling comes after the cut, which
    // therefore cannot split a pair.
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    window->setWindowTitle(title);
}

void showCount(QLabel *counter, const QLabel *caption, QPoint home, std::size_t count)
{
    const QString digits = QString::number(count);
    // Starts from the parent's font, so that narrowing done for an earlier, longer number does not
    // linger.
    QFont font = counter->parentWidget() ? counter->parentWidget()->font() : counter->font();
    counter->setTextFormat(Qt::PlainText);
    counter->setText(digits);
    const QWidget *box = counter->parentWidget();
    const int right = box ? placedInnerRight(box) - 1 : home.x() + 1000;
    QString ink = caption->text();
    while (ink.endsWith(QLatin1Char(' ')))
        ink.chop(1);
    const int left =
        std::min(home.x(), placedLeft(caption) + caption->fontMetrics().horizontalAdvance(ink) + 3);
    // Narrower digits when even that room is too small.
    int stretch = font.stretch() > 0 ? font.stretch() : 100;
    // From 100 the width drops by 4 at a time and stops at 40, after at most 15 steps.
    while (QFontMetrics(font).horizontalAdvance(digits) + 2 > right - left && stretch > 40) {
        stretch -= 4;
        font.setStretch(stretch);
    }
    counter->setFont(font);
    counter->adjustSize();
    // With home at 150, right at 200 and left at 120, a counter 70 wide would end at 220, so it
    // moves to 130.
    const int x = home.x() + counter->width() <= right ? home.x() : std::max(left, right - counter->width());
    placeAt(counter, QPoint(x, home.y()));
}
