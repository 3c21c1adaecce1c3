#pragma once
// Captions in their own direction in a window laid out right to left. Qt draws a control's text with the
// control's direction as the text's base direction, so an English caption in a mirrored window reads
// ":Input text / binary" and "... Paste text"; GTK draws each label in the direction of its first strong
// letter, and so does this: "Input text / binary:", at the mirrored place. A Hebrew or Arabic caption is
// drawn right to left as before. The captions' texts stay exactly as they are (screen readers, access keys,
// language files see no change); only their drawing is told their direction.

class QWidget;

// Gives every control of `window` (a window laid out right to left) captions drawn in their own direction;
// nothing in a window laid out left to right.
void drawCaptionsInTheirDirection(QWidget *window);
