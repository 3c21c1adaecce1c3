#include "ApplyLanguage.h"

#include "ByteMemo.h"
#include "ByteText.h"
#include "Captions.h"
#include "ProgramFolder.h"
#include "RegularFile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <charconv>

namespace {

QString toQString(std::string_view bytes)
{
    return ByteText::toText(bytes);
}

// A value of the file as text.
QString valueText(const LanguageFile &file, std::string_view value)
{
    if (file.encoding() == LanguageFile::Encoding::Utf8)
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    return toQString(value);
}

// A value that shows in one line of the window (a caption, a list entry, a title, a hint), as text of at most
// MaxCaptionLength characters: only the bytes that may become those are converted, however long the value.
QString shortText(const LanguageFile &file, std::string_view value)
{
    const bool utf8 = file.encoding() == LanguageFile::Encoding::Utf8;
    const std::size_t most = std::size_t(MaxCaptionLength) * (utf8 ? 4 : 1); // a character is 1-4 bytes
    return valueText(file, value.substr(0, most)).left(MaxCaptionLength);
}

std::string utf8Fold(std::string_view utf8)
{
    return QLocale().toLower(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).toStdString();
}

std::string toBytes(const QString &text)
{
    return ByteText::toBytes(text);
}

// `exact`, at the cost of a table for names of ASCII characters alone, as nearly all names are: the locale's
// case rules change an ASCII letter the same way wherever it stands (the rules that look at the characters
// around one, as the Greek final sigma or the Lithuanian dot, are about other letters), so such a name folds
// character by character.
LanguageFile::Fold withAsciiTable(std::string (*exact)(std::string_view))
{
    auto table = std::make_shared<std::array<std::string, 128>>();
    for (std::size_t c = 0; c < table->size(); ++c)
        (*table)[c] = exact(std::string_view(std::string(1, char(c))));
    return [exact, table](std::string_view name) {
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return exact(name);
        std::string folded;
        folded.reserve(name.size());
        for (const char c : name)
            folded += (*table)[static_cast<unsigned char>(c)];
        return folded;
    };
}

// The indexes i for which the section holds a key W.X.<list>[i] in canonical form (decimal, no leading
// zeros), ascending. Looking up only these gives what looking up every i would, without a lookup per line
// of an output area that may hold millions of rows.
std::vector<std::size_t> listedIndexes(const LanguageFile &file, const std::string &section,
                                       const std::string &prefix)
{
    std::vector<std::size_t> indexes;
    const LanguageFile::Entries *entries = file.entries(section);
    if (!entries)
        return indexes;
    const std::string foldedPrefix = file.fold()(prefix);
    for (const auto &[folded, value] : *entries) {
        if (folded.size() < foldedPrefix.size() + 2 ||
            folded.compare(0, foldedPrefix.size(), foldedPrefix) != 0 || folded.back() != ']')
            continue;
        const std::string_view digits(folded.data() + foldedPrefix.size(),
                                      folded.size() - foldedPrefix.size() - 1);
        if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
            continue;
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (error == std::errc() && end == digits.data() + digits.size())
            indexes.push_back(index);
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

void applyLines(ByteMemo *memo, const LanguageFile &file, const std::string &section,
                const std::string &prefix)
{
    // Each line replaced in turn, in ascending order: the area does them in one pass.
    const std::size_t count = memo->lineCount(); // taken once, before the first line
    std::vector<std::string> converted;          // a Unicode file's values as bytes of the code page
    std::vector<LineReplacement> lines;
    for (const std::size_t i : listedIndexes(file, section, prefix + "lines[")) {
        if (i >= count)
            break;
        const auto value = file.find(section, prefix + "lines[" + std::to_string(i) + "]");
        if (!value || *value == "fsdef")
            continue;
        lines.push_back({i, *value});
        // A line holds bytes of the code page: a Unicode file's letters become theirs.
        if (file.encoding() == LanguageFile::Encoding::Utf8)
            converted.push_back(toBytes(valueText(file, *value)));
    }
    if (file.encoding() == LanguageFile::Encoding::Utf8)
        for (std::size_t k = 0; k < lines.size(); ++k)
            lines[k].bytes = converted[k];
    memo->replaceLines(lines);
}

void applyItems(QComboBox *list, const LanguageFile &file, const std::string &section,
                const std::string &prefix)
{
    const int count = list->count();
    for (const std::size_t i : listedIndexes(file, section, prefix + "items[")) {
        if (i >= std::size_t(count))
            break;
        const std::string_view value =
            file.find(section, prefix + "items[" + std::to_string(i) + "]").value_or(std::string_view());
        if (value.empty())
            continue;
        // Replacing an item puts the new text in its place; no change handler runs. The selection stays on
        // another selected item, and is gone when the replaced item was the selected one. The item keeps its
        // row: removing and inserting it would move the item view's current row, which Qt 6.4 reports to
        // screen readers as a focus change even while the list is closed and has no focus.
        const QSignalBlocker quiet(list);
        const int index = int(i);
        if (list->currentIndex() == index)
            list->setCurrentIndex(-1);
        list->setItemText(index, shortText(file, value));
    }
}

} // namespace

std::string localeFold(std::string_view bytes)
{
    return toBytes(QLocale().toLower(toQString(bytes)));
}

std::optional<QString> languageFilePath(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return std::nullopt;
    QString path = ProgramFolder::path() + QDir::separator() + name;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return path;
}

std::optional<LanguageFile> readLanguageFile(const QString &path, const LanguageFile::Keep &keep,
                                             const std::atomic<bool> *stop)
{
    const auto cannotOpen = [&] {
        return LanguageFileError(QStringLiteral("Cannot open file %1").arg(path).toStdString());
    };
    std::optional<std::string> bytes = readRegularFile(path, stop);
    if (stop && stop->load())
        return std::nullopt;
    if (!bytes)
        throw cannotOpen();
    LanguageFile file(std::move(*bytes), withAsciiTable(localeFold), withAsciiTable(utf8Fold), keep, stop);
    if (stop && stop->load())
        return std::nullopt;
    if (!file.isText()) // marked as Unicode but not valid in its encoding
        throw cannotOpen();
    return file;
}

std::optional<LanguageFile> openLanguageFile(const QString &name)
{
    const std::optional<QString> path = languageFilePath(name);
    if (!path)
        return std::nullopt;
    return readLanguageFile(*path);
}

LanguageFile::Keep keepFor(const std::vector<LanguageWindow *> &windows)
{
    LanguageFile::Keep keep;
    std::size_t longest = 0;
    const auto add = [&](std::vector<std::string> &to, std::string name) {
        longest = std::max(longest, name.size());
        to.push_back(std::move(name));
    };
    for (LanguageWindow *window : windows) {
        if (!window)
            continue;
        const std::string w = toBytes(window->languageWidget()->objectName());
        add(keep.sections, w);
        add(keep.keys, w + ".Caption");
        for (QObject *x : window->languageComponents()) {
            const std::string prefix = w + "." + toBytes(x->objectName()) + ".";
            add(keep.keys, prefix + "Caption");
            add(keep.keys, prefix + "Hint");
            if (qobject_cast<ByteMemo *>(x))
                add(keep.numbered, prefix + "lines[");
            if (qobject_cast<QComboBox *>(x))
                add(keep.numbered, prefix + "items[");
        }
    }
    // A name folds to at most twice its bytes (a Turkish dotless i in UTF-8), and a name in the file folds to
    // no less than a third of its own (a Kelvin sign, three bytes, is the one-byte k): a name in the file
    // more than six times as long as the longest asked for, with an index of twenty digits, never matches.
    keep.longestName = 6 * (longest + 21);
    return keep;
}

void setStringProperty(QObject *component, const QString &property, const QString &value)
{
    if (value.isEmpty())
        return;
    if (property == QLatin1String("Caption")) {
        const QString shown = value.left(MaxCaptionLength);
        if (auto *label = qobject_cast<QLabel *>(component))
            setLabelCaption(label, shown);
        else if (auto *button = qobject_cast<QAbstractButton *>(component))
            button->setText(shown);
        else if (auto *box = qobject_cast<QGroupBox *>(component))
            box->setTitle(shown);
    } else if (property == QLatin1String("Hint")) {
        // Every control has a hint; the window shows none, so it is only kept, cut as a caption is.
        if (component->isWidgetType())
            component->setProperty("Hint", value.left(MaxCaptionLength));
    }
}

void applyLanguage(const std::vector<LanguageWindow *> &windows, const LanguageFile &file)
{
    for (LanguageWindow *window : windows) {
        if (!window)
            continue;
        window->languageApplying();
        QWidget *widget = window->languageWidget();
        const std::string w = toBytes(widget->objectName());
        const std::string_view caption = file.find(w, w + ".Caption").value_or(std::string_view());
        if (!caption.empty())
            setWindowCaption(widget, shortText(file, caption));
        for (QObject *x : window->languageComponents()) {
            const std::string prefix = w + "." + toBytes(x->objectName()) + ".";
            setStringProperty(x, QStringLiteral("Caption"),
                              shortText(file, file.find(w, prefix + "Caption").value_or(std::string_view())));
            setStringProperty(x, QStringLiteral("Hint"),
                              shortText(file, file.find(w, prefix + "Hint").value_or(std::string_view())));
            if (auto *memo = qobject_cast<ByteMemo *>(x))
                applyLines(memo, file, w, prefix);
            if (auto *list = qobject_cast<QComboBox *>(x))
                applyItems(list, file, w, prefix);
        }
        window->languageApplied();
    }
}
