#pragma once
// Opening a language file from the program's folder and applying it to windows by component name.
// Keys live in the section named after the window W: W.Caption, W.X.Caption, W.X.Hint, W.X.lines[i],
// W.X.items[i], X being the name of a component the window owns.

#include "LanguageFile.h"

#include <QString>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <vector>

class QObject;
class QWidget;

// A window whose texts a language file may set.
class LanguageWindow
{
public:
    virtual ~LanguageWindow() = default;
    virtual QWidget *languageWidget() = 0;
    // The components the window owns, in definition order (parents before the controls they contain).
    virtual std::vector<QObject *> languageComponents() const = 0;
    // Called before a file is applied to the window, and once it has been.
    virtual void languageApplying() {}
    virtual void languageApplied() {}
};

class LanguageFileError : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Case folding as the user's locale compares text, over the characters of CodePage.
std::string localeFold(std::string_view bytes);

// The path of the file `name` in the program's folder; none when the name holds "/", "\" or ":", or when no
// file is there (a folder does not count).
std::optional<QString> languageFilePath(const QString &name);
// The file at `path`, read whole, keeping what `keep` names; on any thread. None when `stop` is set while it
// is read. Throws LanguageFileError("Cannot open file <path>") when the file cannot be read, or is not a
// regular file (a pipe, a device), links followed, or is marked as Unicode and is not valid in its encoding.
std::optional<LanguageFile> readLanguageFile(const QString &path, const LanguageFile::Keep &keep = {},
                                             const std::atomic<bool> *stop = nullptr);
// Both: the file `name` in the program's folder, or none.
std::optional<LanguageFile> openLanguageFile(const QString &name);

// What applying a file to `windows` may look up: their sections, and their components' keys.
LanguageFile::Keep keepFor(const std::vector<LanguageWindow *> &windows);

// Applies `file` to each window in order; null entries are skipped.
void applyLanguage(const std::vector<LanguageWindow *> &windows, const LanguageFile &file);

// Sets `component`'s "Caption" or "Hint" text to `value` when the value is not empty and the component has
// such a text; otherwise does nothing. A caption or hint is cut to MaxCaptionLength characters.
void setStringProperty(QObject *component, const QString &property, const QString &value);
