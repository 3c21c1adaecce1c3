#pragma once
// Lists the files of a folder whose names match a pattern, as the window's language chooser needs it. Names
// match as file names do on Windows: "*" and "?" wildcards, letter case ignored, and "*.*" matching every
// name. Folders are never listed.

#include <QObject>
#include <QStringList>

class FolderListing : public QObject
{
    Q_OBJECT
public:
    // Marks a file may carry; a file is accepted when every mark it carries is in `acceptedMarks`.
    enum Mark { ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Archive = 0x20 };
    static constexpr int AnyMark = ReadOnly | Hidden | System | Archive;

    using QObject::QObject;

    QString folder;
    QString pattern = QStringLiteral("*.*");
    int acceptedMarks = AnyMark;
    bool recurse = false;
    QStringList files; // full paths, refilled by each list(), in the order the system lists them

    // Empties `files`, then lists `folder` (with a final separator added) into it. A missing or unreadable
    // folder gives nothing and no message.
    void list();

private:
    void listFolder(const QString &path);
};
