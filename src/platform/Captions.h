#pragma once
// Captions with access keys. Buttons and group boxes take "&" as Qt mnemonics themselves; labels and window
// titles need help: a label shows "&x" as an underlined x (it has no action), "&&" as "&"; a window title
// shows "&" and "[*]" as they stand.

#include <QString>

class QLabel;
class QWidget;

// Rich text for a label caption: HTML-escaped, "&&" as "&", "&x" as <u>x</u>, a lone final "&" dropped.
QString LabelCaptionHtml(const QString &caption);
// Sets a label's caption by that rule, as plain text when it holds no "&".
void SetLabelCaption(QLabel *label, const QString &caption);
// Sets a window's title exactly as given ("[*]" included, which Qt would otherwise take as a placeholder).
void SetWindowCaption(QWidget *window, const QString &caption);
