#pragma once
// Writing a file that never destroys what was there: the bytes go to a temporary file beside the target,
// which replaces the target only when every byte is written and flushed.

#include "ByteSource.h"

#include <QString>
#include <stdexcept>
#include <string_view>

// A save that failed: what failed (what()), and why, in words a user can act on (the system's own where it
// gave them: "No space left on device", a file in use by another program).
class SaveError : public std::runtime_error
{
public:
    SaveError(const std::string &what, QString cause) : std::runtime_error(what), m_cause(std::move(cause)) {}
    const QString &cause() const { return m_cause; }
    // What failed and, on a line after an empty one, why: the text of the box.
    QString message() const;

private:
    QString m_cause;
};

// Writes exactly `bytes` to `path` (a symbolic link is followed to its target; an existing file keeps its
// permissions). Throws SaveError("Cannot create file <path>", the path in the system's form) when the file
// cannot be created or replaced (missing folder, no access, a folder of that name, a read-only file even for
// root, a file another program holds, a name the file system refuses), and SaveError("Stream write error")
// when writing fails (a full disk). On failure the old file is
// untouched and no temporary file is left. Only a regular file goes through a temporary file: a device or
// named pipe (or a link to one) is never replaced but opened and written as it is; a pipe that nobody reads,
// and a socket, fail at once with "Cannot create file".
void saveBytes(const QString &path, std::string_view bytes);
// The same for bytes that need not be stored: they are made and written a piece at a time.
void saveBytes(const QString &path, const ByteSource &bytes);
