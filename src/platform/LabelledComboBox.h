#pragma once
// A drop-down list that a screen reader announces by the label beside it. Qt's own combo box interface
// names the list by its current text on Linux and leaves the label to a buddy relation, and a buddy would
// give the label's access letter an action, which it must not have. So a marked list gets an interface whose
// name is its accessible name and whose value is its current text.

class QComboBox;

// Marks `list` to be announced by its accessible name (set it with setAccessibleName).
void AnnounceByAccessibleName(QComboBox *list);
