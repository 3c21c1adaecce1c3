#pragma once
// Writing a file that never destroys what was there. The bytes go to a temporary file beside the target,
// which replaces the target only when every byte is written and flushed, and takes the target's owner,
// group and mode. Where a new file in its place could not be the same file to everyone who holds it (a
// second hard link, an owner or group it cannot be given, a folder where no new file can be made), the old
// bytes are copied aside, the target is written in place, and the copy is dropped only once every byte is
// written; a failure or a stop puts the old bytes back.

#include "ByteSource.h"

#include <QString>
#include <atomic>
#include <cstddef>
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

// What a save on another thread sees of the one who waits for it: whether to stop (looked at after each
// mebibyte), and where to count the bytes written.
struct SaveProgress
{
    const std::atomic<bool> *stop = nullptr;
    std::atomic<std::size_t> *written = nullptr;
};

// Writes exactly `bytes` to `path` (a symbolic link is followed to its target, which is written; an existing
// file keeps its owner, group, mode and hard links). Throws SaveError("Cannot create file <path>", the path
// in the system's form) when the file cannot be created or replaced (missing folder, no access, a folder of
// that name, a read-only file even for root, a file another program holds, a name the file system refuses),
// and SaveError("Stream write error") when writing fails (a full disk). On failure the old file is untouched
// and no temporary file is left. Only a regular file goes through a temporary file: a device or named pipe
// (or a link to one) is never replaced but opened and written as it is; a pipe that nobody reads, and a
// socket, fail at once with "Cannot create file". Returns false when `progress.stop` was set before the end:
// a file is then as it was (a device or pipe has had what was written so far).
bool saveBytes(const QString &path, std::string_view bytes, SaveProgress progress = {});
// The same for bytes that need not be stored: they are made and written a piece at a time.
bool saveBytes(const QString &path, const ByteSource &bytes, SaveProgress progress = {});
