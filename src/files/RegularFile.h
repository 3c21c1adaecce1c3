#pragma once
// Reading a file that must be a regular file: a pipe would wait for a writer and a device could read without
// end, so anything else is refused, and checked for what it really is once opened (without waiting).

#include <QString>
#include <atomic>
#include <optional>
#include <string>

// The bytes of the regular file at `path`; nothing when it is anything else (a folder, a pipe, a device, a
// socket) or cannot be opened or read, or when `stop` is set while it is read (it is looked at after each
// mebibyte).
std::optional<std::string> readRegularFile(const QString &path, const std::atomic<bool> *stop = nullptr);
