#pragma once
// Captions with access keys. Buttons and group boxes take "&" as Qt mnemonics themselves; labels and window
// titles need help: a label shows "&x" as an underlined x (it has no action), "&&" as "&"; a window title
// shows "&" and "[*]" as they stand.

#include <QPoint>
#include <QString>
#include <cstddef>

class QLabel;
class QWidget;

// The most characters a caption, list entry or window title shows; a longer one is cut. The window system
// refuses a title of many megabytes (the X connection breaks), and no control has room for more.
constexpr qsizetype MaxCaptionLength = 4096;

// Rich text for a label caption: HTML-escaped, "&&" as "&", "&x" as <u>x</u>, a lone final "&" dropped.
QString labelCaptionHtml(const QString &caption);
// Sets a label's caption by that rule, as plain text when it holds no "&".
void setLabelCaption(QLabel *label, const QString &caption);
// A button's or group box's caption as it shows, for a screen reader: "&&" as "&", the "&" before an
// access key dropped.
QString withoutAccessKeys(const QString &caption);
// What a label shows, as plain text without surrounding spaces: its caption for a screen reader.
QString labelShownText(const QLabel *label);
// Shows `count` on a counter label whose place is `home`, beside its `caption` label. Where the number fits
// between home and the parent's inner right edge it stands at home; a longer one ends at that edge and
// grows to the left up to the caption's last visible character; past that its digits are drawn narrower,
// so every digit always shows.
void showCount(QLabel *counter, const QLabel *caption, QPoint home, std::size_t count);

// Sets a window's title exactly as given ("[*]" included, which Qt would otherwise take as a placeholder),
// cut to MaxCaptionLength.
void setWindowCaption(QWidget *window, const QString &caption);
