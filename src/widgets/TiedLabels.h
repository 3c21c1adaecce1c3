#pragma once
// Labels tied to the controls they name, for screen readers. A QLabel buddy ties them, but it also gives the
// label's access letter an action, which a label here must not have; so the tie lives in the accessible
// interfaces alone: the label is "label for" its control and the control is "labelled by" the label, which
// is how a screen reader on Linux finds a control's label ("Kind: combo box. Text.").
//
// A drop-down list keeps everything Qt's own combo box interface shows: its item list as its child, its
// current item as its name on Linux (the label's text elsewhere, as Qt does), and it announces a change
// made with the list closed, which Qt alone leaves silent. A labelled label (a counter) is read as what it
// shows, its caption coming from the relation, so the caption is heard once.

class QAccessibleInterface;
class QComboBox;
class QLabel;
class QObject;
class QString;
class QWidget;

// Makes the accessible interfaces of tied labels and lists, for QAccessible::installFactory(); the program
// installs it once at start-up.
QAccessibleInterface *labelledAccessibleFactory(const QString &className, QObject *object);

// Ties `label` to `control`, a QComboBox or a QLabel; both must live as long as each other (siblings in one
// window). A control has at most one such label; tying it again replaces the first.
void tieLabel(QLabel *label, QWidget *control);

// To be called when a tied label's text has changed. A screen reader may keep a control's label for as long
// as it knows the control (Orca 48 does), so the control is shown to screen readers as a new object: at
// once, or when it loses the focus if it has it (the object under a screen reader's focus stays).
void tiedLabelChanged(QLabel *label);

// The label tied to `control`, or null.
QLabel *tiedLabel(const QWidget *control);
