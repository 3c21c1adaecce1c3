#pragma once
// Captions with access keys. Buttons and group boxes take "&" as Qt mnemonics themselves; labels and window
// titles need help: a label shows "&x" as an underlined x (it has no action), "&&" as "&"; a window title
// shows "&" and "[*]" as they stand.

#include <QString>

class QLabel;
class QWidget;

// The most characters a caption, list entry or window title shows; a longer one is cut. The window system
// refuses a title of many megabytes (the X connection breaks), and no control has room for more.
constexpr qsizetype MaxCaptionLength = 4096;

// Rich text for a label caption: HTML-escaped, "&&" as "&", "&x" as <u>x</u>, a lone final "&" dropped.
QString LabelCaptionHtml(const QString &caption);
// Sets a label's caption by that rule, as plain text when it holds no "&".
void SetLabelCaption(QLabel *label, const QString &caption);
// Sets a window's title exactly as given ("[*]" included, which Qt would otherwise take as a placeholder),
// cut to MaxCaptionLength.
void SetWindowCaption(QWidget *window, const QString &caption);
