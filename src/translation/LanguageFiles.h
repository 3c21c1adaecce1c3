#pragma once
// TFindFile lists the files of a folder whose names match a pattern, as the window's language chooser
// needs it. Names match as file names do on Windows: "*" and "?" wildcards, letter case ignored, and "*.*"
// matching every name. Folders are never listed.

#include <QObject>
#include <QStringList>

class TFindFile : public QObject
{
    Q_OBJECT
public:
    // Marks a file may carry; a file is accepted when every mark it carries is in `Attributes`.
    enum Attribute { faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faArchive = 0x20 };
    static constexpr int faAnyFile = faReadOnly | faHidden | faSysFile | faArchive;

    using QObject::QObject;

    QString Directory;
    QString Filter = QStringLiteral("*.*");
    int Attributes = faAnyFile;
    bool Recurse = false;
    QStringList Files; // full paths, refilled by each Execute, in the order the system lists them

    // Empties Files, then lists Directory (with a final separator added) into it. A missing or unreadable
    // folder gives nothing and no message.
    void Execute();

private:
    void list(const QString &folder);
};
