/*
 * Turns captions with "&" marks into what labels and window titles can show. Labels become rich
 * text only when a mark is present, while titles are just cut and escaped for Qt.
 */
#include "Captions.h"

#include <QLabel>

QString LabelCaptionHtml(const QString &caption)
{
    // For example, "A&&B &x" becomes "A&amp;B&nbsp;<u>x</u>".
    QString html;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        QChar c = caption.at(i);
        bool underline = false;
        if (c == QLatin1Char('&')) {
            if (i + 1 >= caption.size())
                break;
            c = caption.at(++i);
            underline = c != QLatin1Char('&');
        }
        // Rich text would collapse runs of spaces, so each becomes a non-breaking one.
        const QString escaped = QString(c).toHtmlEscaped().replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
        html += underline ? QLatin1String("<u>") + escaped + QLatin1String("</u>") : escaped;
    }
    return html;
}

void SetLabelCaption(QLabel *label, const QString &caption)
{
    const bool hasAccessMark = caption.contains(QLatin1Char('&'));
    label->setTextFormat(hasAccessMark ? Qt::RichText : Qt::PlainText);
    label->setText(hasAccessMark ? LabelCaptionHtml(caption) : caption);
    label->adjustSize();
}

void SetWindowCaption(QWidget *window, const QString &caption)
{
    QString title = caption.left(MaxCaptionLength);
    // Doubling comes after the cut so that no escaped pair is split; the string passed to Qt may
    // therefore exceed MaxCaptionLength.
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    window->setWindowTitle(title);
}
