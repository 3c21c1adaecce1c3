#pragma once
// Lists the files of a folder whose names match a pattern, as the window's language chooser needs it. Names
// match as file names do on Windows: "*" and "?" wildcards, letter case ignored, and "*.*" matching every
// name. Every file is listed whatever its marks (hidden, read-only, a device or pipe); folders never are,
// and subfolders are not searched.

#include <QObject>
#include <QStringList>

class FolderListing : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString folder;
    QString pattern = QStringLiteral("*.*");
    QStringList files; // full paths, refilled by each list(), in the order the system lists them

    // Empties `files`, then lists `folder` (with a final separator added) into it. A missing or unreadable
    // folder gives nothing and no message.
    void list();
};
