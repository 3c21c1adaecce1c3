#pragma once
// The program's modal boxes behind one small interface, so tests answer them in advance instead of
// clicking real modal dialogs. Every box has the application title as caption.

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

struct SaveDialogOptions
{
    QString filter;        // "Text files (*.txt);;All (*.*)"
    QString defaultSuffix; // added to a name without extension
    QString proposedPath;  // the path chosen last time, or empty
};

class Dialogs
{
public:
    static constexpr const char *Title = "Zerone";

    virtual ~Dialogs() = default;
    // A box with `text` exactly as given (an "&" included), no icon, one OK button.
    virtual void messageBox(QWidget *parent, const QString &text) = 0;
    // The system's error box: error icon, one OK button.
    virtual void errorBox(QWidget *parent, const QString &text) = 0;
    // The save-file dialog; the chosen full path, or nothing when cancelled.
    virtual std::optional<QString> saveFileName(QWidget *parent, const SaveDialogOptions &options) = 0;

    // The dialogs in use: the real ones unless a test installed its own.
    static Dialogs &current();
    // Installs `dialogs` (not owned); nullptr puts the real ones back.
    static void install(Dialogs *dialogs);
};

// The window's save dialog: one object that lives as long as the window and remembers the last completed
// choice, which it proposes the next time.
class SaveDialog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the dialog; true when the user chose a file, whose full path fileName() then gives.
    bool execute(QWidget *parent);
    // The full path of the last completed choice; empty before the first.
    const QString &fileName() const { return m_fileName; }
    // Proposes `path` the next time, as if it had been chosen.
    void setFileName(const QString &path) { m_fileName = path; }

private:
    QString m_filter = QStringLiteral("Text files (*.txt);;All (*.*)");
    QString m_defaultExtension = QStringLiteral("txt"); // added to a name without one
    QString m_fileName;
};
