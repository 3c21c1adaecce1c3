/*
 * Drives the main window's choice of language from end to end: tests write .ini files into a
 * temporary folder, open the window on it, pick an item in the chooser and compare what the window
 * then shows. The members dir, dialogs and w carry the state of one run; init() redirects
 * ProgramFolder before a window exists, and cleanup() undoes this. Files have to be in the folder
 * before start(), since choose() can only select an item already listed. A choice takes effect
 * later, through the event loop, which is why results are awaited with the QTRY_ macros. The tests
 * at the end repeat their checks for each delivered language file, with one row per file in
 * LANG_DIR.
 */
#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "Captions.h"
#include "CodePage.h"
#include "FakeDialogs.h"
#include "FolderListing.h"
#include "HotLink.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "WindowTest.h"
#include "ZeroneApplication.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// A QVERIFY2 that fails in here marks the test as failed but returns only from this helper, so the
// caller goes on. The data is flushed and the file closed when f goes out of scope, so the file is
// complete once this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

// Keeps the list's own order and keeps empty texts: a list with one empty item gives {""}, which
// differs from the {} of an empty list.
QStringList items(const QComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Every text the window shows, for comparing before and after.
QStringList texts(const MainWindow *w)
{
    // The object name before each text ties it to its component, so two captions swapped by
    // mistake also count as a difference. Components of other classes add nothing here.
    QStringList out{w->windowTitle()};
    for (QObject *c : w->components()) {
        if (auto *l = qobject_cast<QLabel *>(c))
            out << c->objectName() + '=' + l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            out << c->objectName() + '=' + b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            out << c->objectName() + '=' + g->title();
    }
    // A language file can replace the kind list's items, so they belong to the comparison. The
    // chooser's own items are left out.
    out << items(w->kindList());
    return out;
}

} // namespace

class TestLanguageChoice : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and again before each data row, so no row sees files
    // left by another. Assigning dir also deletes the folder of the run before.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        ProgramFolder::setOverride(dir->path());
        dialogs = std::make_unique<FakeDialogs>();
    }
    // Runs after failed and skipped tests as well, so the override can't leak into the next one.
    // The folder itself stays until the next init() replaces dir.
    void cleanup()
    {
        ProgramFolder::setOverride({});
        QVERIFY(closeWindow(w, dialogs));
    }

    void chooserListing_data()
    {
        // The columns are the names to create (a trailing '/' asks for a folder), the items
        // expected in sorted order, and the text expected to be selected.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("no .ini files") << QStringList{"readme.txt"} << QStringList{} << "";
        QTest::newRow("english.ini listed and selected")
            << QStringList{"english.ini"} << QStringList{"english"} << "english";
        QTest::newRow("Custom.ini never listed, custom.ini is")
            << QStringList{"Custom.ini", "custom.ini"} << QStringList{"custom"} << "";
        // The extension is matched in any letter case, but only a lower-case ".ini" is cut from
        // the item, so this name keeps its ending.
        QTest::newRow("German.INI listed as it stands")
            << QStringList{"German.INI"} << QStringList{"German.INI"} << "";
        QTest::newRow("first .ini removed") << QStringList{"a.ini.ini"} << QStringList{"a.ini"} << "";
        // Taking ".ini" away from ".ini" leaves nothing, and the file still gets its item: the
        // expected list holds one empty string.
        QTest::newRow("a file named .ini gives an empty item")
            << QStringList{".ini"} << QStringList{""} << "";
        QTest::newRow("hidden file listed") << QStringList{".French.ini"} << QStringList{".French"} << "";
        QTest::newRow("folder x.ini not listed") << QStringList{"x.ini/"} << QStringList{} << "";
        QTest::newRow("no short names: abc.inix not listed")
            << QStringList{"abc.inix"} << QStringList{} << "";
        QTest::newRow("English and German, English selected")
            << QStringList{"German.ini", "English.ini"} << QStringList{"English", "German"} << "English";
    }
    void chooserListing()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, listed);
        QFETCH(QString, selected);
#ifdef Q_OS_WIN
        // There the second write would go to the first file again, and the folder would hold one
        // file instead of two.
        if (files.contains("Custom.ini") && files.contains("custom.ini"))
            QSKIP("Windows names both files alike: its file names ignore letter case");
#endif
        for (const QString &name : files) {
            // "x.ini/" becomes the folder x.ini, which matches the pattern by name and so shows
            // that folders are left out.
            if (name.endsWith('/'))
                QVERIFY(QDir(dir->path()).mkdir(name.chopped(1)));
            else
                writeFile(dir->filePath(name), "[frmMain]\r\nfrmMain.Caption=applied\r\n");
        }
        QVERIFY(start());
        QStringList shown = items(w->languageList());
        shown.sort(); // the system's order: nothing depends on it
        QCOMPARE(shown, listed);
        QCOMPARE(w->languageList()->currentText(), selected);
        // English is the current language even in the rows where the chooser has nothing selected.
        // Had any of the files been applied, the title checked next would read "applied".
        QCOMPARE(w->currentLanguage(), QStringLiteral("English"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zerone 0.1")); // nothing applied at start-up
    }

    // Uses FolderListing without a window. Each list() replaces the earlier result: after the
    // first call has found two files, the second leaves just b.INI.
    void findFileOnItsOwn()
    {
        writeFile(dir->filePath("a.txt"), "");
        writeFile(dir->filePath("b.INI"), "");
        QDir(dir->path()).mkpath("sub");
        writeFile(dir->filePath("sub/c.ini"), "");
        FolderListing find;
        // The default pattern takes in both files of the folder but not the subfolder sub, which
        // is missing from the expected result.
        QCOMPARE(find.pattern, QStringLiteral("*.*"));
        find.folder = dir->path(); // the final separator is added
        find.list();
        QStringList all = find.files;
        all.sort();
        QCOMPARE(all, (QStringList{dir->path() + "/a.txt", dir->path() + "/b.INI"}));
        find.pattern = "*.ini"; // any letter case; a subfolder is not searched
        find.list();
        QCOMPARE(find.files, QStringList{dir->path() + "/b.INI"});
        // files still holds b.INI at this point, so an empty result shows that a folder that can't
        // be found clears the old list.
        find.folder = dir->path() + "/missing";
        find.list();
        QVERIFY(find.files.isEmpty());
        find.folder.clear();
        find.list();
        QVERIFY(find.files.isEmpty());
    }

    void choosing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        // The item keeps its ".INI", and opening appends ".ini" to the item's text. No file has
        // that name, so the title stays as it was.
        QTest::newRow("German.INI looks for German.INI.ini") << "German.INI"
                                                             << "German.INI"
                                                             << "Zerone 0.1";
        QTest::newRow("a.ini.ini is opened for a.ini") << "a.ini.ini"
                                                       << "a.ini"
                                                       << "applied";
        QTest::newRow(".ini is opened for the empty item") << ".ini"
                                                           << ""
                                                           << "applied";
    }
    void choosing()
    {
        QFETCH(QString, file);
        QFETCH(QString, item);
        QFETCH(QString, title);
        writeFile(dir->filePath(file), "[frmMain]\r\nfrmMain.Caption=applied\r\n");
        // The second file sets only a label, so the title "applied" can come from no file but the
        // chosen one.
        writeFile(dir->filePath("Other.ini"), "[frmMain]\r\nfrmMain.Label6.Caption=other\r\n");
        QVERIFY(start());
        choose(item);
        // The language name changes even when no file is found for it. It is awaited first because
        // in the German.INI row the title is right from the start and would prove nothing by
        // itself.
        QTRY_COMPARE(w->currentLanguage(), item);
        QTRY_COMPARE(w->windowTitle(), title);
    }

    void keyboardAndMouseRetranslateAtOnce()
    {
        writeFile(dir->filePath("A.ini"), "[frmMain]\r\nfrmMain.Button1.Caption=Alpha\r\n");
        writeFile(dir->filePath("B.ini"), "[frmMain]\r\nfrmMain.Button1.Caption=Beta\r\n");
        QVERIFY(start());
        w->languageList()->setFocus();
        // The key press is sent only once the chooser really has the focus, which the window
        // system may grant with a delay.
        QTRY_COMPARE(QApplication::focusWidget(), w->languageList());
        QTest::keyClick(w->languageList(), Qt::Key_Down); // with the list closed each step applies its file
        // The folder's order isn't fixed, so Down may land on A or on B. The expected caption
        // follows from the item reached, and the mouse step then takes the other one: with two
        // items, 1 minus the index turns 0 into 1 and 1 into 0.
        const QString first = w->languageList()->currentText();
        QTRY_COMPARE(w->convertButton()->text(),
                     first == "A" ? QStringLiteral("Alpha") : QStringLiteral("Beta"));

        // The mouse: open the list and click the other item.
        const int other = 1 - w->languageList()->currentIndex();
        w->languageList()->showPopup();
        QAbstractItemView *view = w->languageList()->view();
        QTRY_VERIFY(view->isVisible());
        // visualRect() gives viewport coordinates, so the click has to go to the viewport and not
        // to the view.
        const QRect rect = view->visualRect(view->model()->index(other, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_COMPARE(w->languageList()->currentIndex(), other);
        QTRY_COMPARE(w->convertButton()->text(),
                     first == "A" ? QStringLiteral("Beta") : QStringLiteral("Alpha"));
    }

    // A language file's name may hold any character the file system allows: it is listed and read as it is.
    void namesInEveryScriptAreListedAndRead()
    {
        // No single-byte code page covers Greek, Cyrillic, Japanese and German letters together,
        // so a name passed through one would lose characters. The ';', '#' and brackets must come
        // through unchanged too.
        const QString name = QStringLiteral("Ελληνικά Русский 日本語 (ä+ö);#1");
        writeFile(dir->filePath(name + ".ini"), "[frmMain]\r\nfrmMain.Caption=applied\r\n");
        QVERIFY(start());
        QVERIFY(items(w->languageList()).contains(name));
        choose(name);
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("applied"));
        QCOMPARE(w->currentLanguage(), name);
        QVERIFY(dialogs->errors.isEmpty());
    }

    void replacingTheChoosersOwnItemLeavesNoSelection()
    {
        // cbLang is the chooser itself, and "Mine" is its only item, so applying the file
        // overwrites the very item that was chosen.
        writeFile(dir->filePath("Mine.ini"), "[frmMain]\r\nfrmMain.cbLang.items[0]=Meins\r\n");
        QVERIFY(start());
        choose("Mine");
        QTRY_COMPARE(w->languageList()->itemText(0), QStringLiteral("Meins"));
        // Replacing the selected item drops the selection. The current language is kept apart from
        // the chooser's text, so it still says "Mine".
        QCOMPARE(w->languageList()->currentIndex(), -1);
        QCOMPARE(w->currentLanguage(), QStringLiteral("Mine"));
    }

    void kindSelectionLostThenConvertDecodes()
    {
        writeFile(dir->filePath("Texte.ini"), "[frmMain]\r\nfrmMain.cbInput.items[0]=Texte\r\n");
        QVERIFY(start());
        choose("Texte");
        QTRY_COMPARE(w->kindList()->itemText(0), QStringLiteral("Texte"));
        QCOMPARE(w->kindList()->currentIndex(), -1);
        // With no kind selected, Convert decodes as it does for kind 1: 01001000 is 0x48, 'H', and
        // 01101001 is 0x69, 'i'.
        w->inputArea()->setText("01001000 01101001");
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QCOMPARE(QByteArray::fromStdString(w->outputArea()->text()), QByteArray("Hi"));
    }

    void englishAfterAnotherLanguageRestoresEveryText()
    {
        // LANG_DIR is a string literal set by the build that names the folder of the delivered
        // language files.
        const QDir delivered(QStringLiteral(LANG_DIR));
        for (const QString &name : delivered.entryList({"*.ini"}, QDir::Files))
            QVERIFY(QFile::copy(delivered.filePath(name), dir->filePath(name)));
        QVERIFY(start());
        // Taken before any choice, so these are the texts built into the window. The English file
        // has to reproduce them exactly.
        const QStringList builtIn = texts(w.get());
        QCOMPARE(w->languageList()->currentText(), QStringLiteral("English"));
        // items() returns a copy, so the loop runs over the names as they were at the start,
        // whatever the applied files do to the chooser.
        for (const QString &language : items(w->languageList())) {
            // English gives the built-in texts, so the wait for a difference below would time out
            // on it.
            if (language == QLatin1String("English"))
                continue;
            choose(language);
            // This wait has to come before the return to English. Without it the final comparison
            // could pass on texts that had never changed.
            QTRY_VERIFY2(texts(w.get()) != builtIn, qPrintable(language));
            choose("English");
            QTRY_COMPARE(texts(w.get()), builtIn);
        }
    }

    void missingFileChangesNothing()
    {
        writeFile(dir->filePath("Gone.ini"), "[frmMain]\r\nfrmMain.Caption=applied\r\n");
        QVERIFY(start());
        // Removed only after the window has listed it, so the item is still there to choose while
        // its file is gone.
        QVERIFY(QFile::remove(dir->filePath("Gone.ini")));
        choose("Gone");
        QTRY_COMPARE(w->currentLanguage(), QStringLiteral("Gone"));
        // Nothing signals that a file was not applied, so the event loop gets a moment in which a
        // wrong title change or error box could appear.
        QTest::qWait(50);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zerone 0.1"));
        QVERIFY(dialogs->errors.isEmpty());
    }

    // A file that exists but cannot be read as a language file stops the choice with the error box, at once,
    // whoever runs the test (root reads files without permission), and changes nothing.
    void fileThatCannotBeReadShowsTheErrorBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file whose reading fails") << "unreadable";
        QTest::newRow("a named pipe, which would wait for a writer") << "pipe";
        QTest::newRow("a link to a device that reads without end") << "zero";
    }
    // Each row puts something at Broken.ini that can be listed but not read as a file, then
    // expects exactly one error box. The choice itself stands: the chooser and the current
    // language both say "Broken", and only the texts stay as they were.
    void fileThatCannotBeReadShowsTheErrorBox()
    {
#ifdef Q_OS_WIN
        // QSKIP returns from the test, so nothing below it runs on Windows.
        QSKIP("Windows folders hold no pipes, and links to devices need rights a user lacks");
#endif
        QFETCH(QString, kind);
        const QString path = dir->filePath("Broken.ini");
#ifndef Q_OS_WIN
        // Opening a pipe to read blocks until a writer opens it, and /dev/zero never reaches an
        // end. /proc/self/mem opens normally, but reading from its start fails because nothing is
        // mapped at address 0, and this holds for root as well.
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        else
            QVERIFY(QFile::link(kind == "zero" ? "/dev/zero" : "/proc/self/mem", path));
#endif
        QVERIFY(start());
        choose("Broken");
        QTRY_COMPARE(dialogs->errors, QStringList{"Cannot open file " + path + "."});
        QCOMPARE(w->currentLanguage(), QStringLiteral("Broken"));
        QCOMPARE(w->languageList()->currentText(), QStringLiteral("Broken"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zerone 0.1"));
        QVERIFY(w->isVisible());
        // Removes the pipe or the link, not the device a link points to.
        QFile::remove(path);
    }

    // A large file is read on a thread of its own: the window takes keys meanwhile, the note shows after half
    // a second, and Escape drops the file; left alone, it applies.
    void aLargeFileIsReadWhileTheWindowAnswers_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape drops it") << true;
        QTest::newRow("left alone it applies") << false;
    }
    void aLargeFileIsReadWhileTheWindowAnswers()
    {
        QFETCH(bool, escape);
        {
            // Comments, then the caption. The comments double until reading them takes a second and a half
            // here, three times the note's wait, so that the window's read outlasts it on any machine (an
            // optimized build reads 144 MB in a third of a second).
            QFile f(dir->filePath("Large.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One block is 3 bytes times 2^20, or 3 MiB of comment lines.
            const QByteArray comments = QByteArray(";\r\n").repeated(1 << 20);
            // The first round writes 48 blocks (144 MiB). Each later round writes as many as are
            // already there, giving 96, 192, 384 and at most 768 blocks, about 2.25 GiB, where the
            // loop ends even if reading is still faster than the limit.
            for (int blocks = 48, written = 0; written < 48 * 16; blocks = written) {
                for (int i = 0; i < blocks; ++i, ++written)
                    QVERIFY(f.write(comments) == comments.size());
                // readLanguageFile() opens the file by its name, so whatever f still holds in its
                // buffer would be missing from the timed read.
                QVERIFY(f.flush());
                QElapsedTimer read;
                read.start();
                QVERIFY(readLanguageFile(f.fileName()));
                if (read.elapsed() >= 1500)
                    break;
            }
            // The one key stands at the very end, so the title can change only after the whole
            // file has been read.
            QVERIFY(f.write("[frmMain]\r\nfrmMain.Caption=large\r\n") > 0);
        }
        QVERIFY(start());
        w->inputArea()->clear();
        w->inputArea()->setFocus();
        choose("Large");
        QTRY_VERIFY(w->isReadingLanguage());
        QTest::keyClicks(w->inputArea(), "typed");
        QCOMPARE(QByteArray::fromStdString(w->inputArea()->text()), QByteArray("typed"));
        QTRY_COMPARE(w->languageNote(), QStringLiteral("Reading the language file... Esc stops"));
        // The note must show while the read is still going on; otherwise the Escape below would
        // have nothing to stop.
        QVERIFY(w->isReadingLanguage());
        if (escape) {
            QTest::keyClick(w->inputArea(), Qt::Key_Escape);
            QTRY_VERIFY(!w->isReadingLanguage());
            QCOMPARE(w->languageNote(), QString());
            QCOMPARE(w->windowTitle(), QStringLiteral("Zerone 0.1"));
        } else {
            // The usual limit of five seconds can be too short for a file of this size, so this
            // wait may take up to two minutes.
            QTRY_VERIFY_WITH_TIMEOUT(!w->isReadingLanguage(), 120'000);
            QCOMPARE(w->windowTitle(), QStringLiteral("large"));
        }
        QVERIFY(dialogs->errors.isEmpty());
        // Frees the disk space at once, as the folder would otherwise keep up to 2.25 GiB until
        // the next init().
        QFile::remove(dir->filePath("Large.ini"));
    }

    // Makes one row per delivered file, named after it. The tests below that check every delivered
    // file call this function for their own rows.
    void deliveredFilesAreSound_data()
    {
        QTest::addColumn<QString>("path");
        const QDir delivered(QStringLiteral(LANG_DIR));
        const QStringList names = delivered.entryList({"*.ini"}, QDir::Files);
        // A wrong or empty LANG_DIR would give no rows, and the tests would then have nothing to
        // fail on.
        QVERIFY(names.size() >= 7);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << delivered.filePath(name);
    }
    void deliveredFilesAreSound()
    {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();

        // UTF-8 with a byte-order mark, so that every code page shows the same letters; no control
        // characters but CR LF line breaks.
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), "no UTF-8 byte-order mark");
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Skips the three bytes of the mark. The decoder's result is lazy: storing it as a QString
        // runs the decoding, while with auto the hasError() below would be asked before any byte
        // was read.
        const QString decoded = utf8(bytes.mid(3)); // decoding happens on conversion
        QVERIFY2(!utf8.hasError(), "not valid UTF-8");
        // Tabs are refused too, since 0x09 lies below 0x20.
        for (qsizetype i = 0; i < decoded.size(); ++i)
            QVERIFY2(decoded[i] >= QChar(0x20) || decoded[i] == '\r' || decoded[i] == '\n',
                     qPrintable(QString("control character at %1").arg(i)));
        // Finds a CR without an LF after it, or an LF without a CR before it, so only complete CR
        // LF pairs pass.
        QVERIFY(!decoded.contains(QRegularExpression("\r(?!\n)|(?<!\r)\n")));

        // Every key names a component the window has and a text that component has.
        QVERIFY(start());
        // The view points into bytes, which therefore has to outlive file. The byte-order mark is
        // passed along, as it is in the file itself.
        const LanguageFile file(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        const auto keys = file.keys("frmMain");
        QVERIFY(!keys.empty());
        // "frmMain.Button1.Caption" captures Button1 and Caption, "frmMain.cbLang.items[0]"
        // captures cbLang and items[0], and "frmMain.Caption" leaves both captures empty.
        const QRegularExpression shape(QStringLiteral(
            "^frmMain\\.(?:Caption|(\\w+)\\.(Caption|Hint|lines\\[\\d+\\]|items\\[\\d+\\]))$"));
        for (const std::string &key : keys) {
            const auto m = shape.match(QString::fromStdString(key));
            QVERIFY2(m.hasMatch(), key.c_str());
            // This is the window's own caption, which has no component to look up.
            if (m.captured(1).isEmpty())
                continue;
            QObject *component = nullptr;
            for (QObject *c : w->components())
                if (c->objectName() == m.captured(1))
                    component = c;
            QVERIFY2(component, key.c_str());
            const QString property = m.captured(2);
            // Hints fit any widget, captions only labels, buttons and group boxes, lines only a
            // ByteMemo. The pattern lets nothing else through but items, so the last branch needs
            // no test of the name.
            const bool ok = property == "Hint"             ? component->isWidgetType()
                            : property == "Caption"        ? (qobject_cast<QLabel *>(component) ||
                                                       qobject_cast<QAbstractButton *>(component) ||
                                                       qobject_cast<QGroupBox *>(component))
                            : property.startsWith("lines") ? qobject_cast<ByteMemo *>(component) != nullptr
                                                           : qobject_cast<QComboBox *>(component) != nullptr;
            QVERIFY2(ok, key.c_str());
        }
    }

    // A delivered file shows its own letters under every code page: each caption it sets on a button, a
    // group box or the window is the file's text read as UTF-8. (Run under Russian and Greek code pages too.)
    void deliveredFilesShowTheirLetters_data() { deliveredFilesAreSound_data(); }
    void deliveredFilesShowTheirLetters()
    {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll().mid(3));
        const QString name = QFileInfo(path).fileName();
        QVERIFY(QFile::copy(path, dir->filePath(name)));
        QVERIFY(start());
        // Cuts only the last extension, which is the text the chooser shows for a name such as
        // German.ini.
        choose(QFileInfo(path).completeBaseName());
        QVERIFY(dialogs->errors.isEmpty());
        int checked = 0;
        // The first capture is empty for the window's title, and a key with an empty value doesn't
        // match. Label captions match but fit neither lookup below, so they are not counted.
        const QRegularExpression caption(QStringLiteral("^frmMain\\.(?:(\\w+)\\.)?Caption=(.+)$"));
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            const auto m = caption.match(line);
            if (!m.hasMatch())
                continue;
            const QString expected = m.captured(2);
            if (m.captured(1).isEmpty()) {
                QTRY_COMPARE(w->windowTitle(), expected);
                ++checked;
            } else if (auto *button = w->findChild<QAbstractButton *>(m.captured(1))) {
                QTRY_COMPARE(button->text(), expected);
                ++checked;
            } else if (auto *box = w->findChild<QGroupBox *>(m.captured(1))) {
                QTRY_COMPARE(box->title(), expected);
                ++checked;
            }
        }
        // Without a minimum, a file whose lines never matched would pass with nothing compared.
        QVERIFY(checked >= 5);
        QFile::remove(dir->filePath(name));
    }

    // Switching to a delivered language never changes what Convert does: the Kind selection stays.
    void deliveredFilesKeepTheKind_data() { deliveredFilesAreSound_data(); }
    void deliveredFilesKeepTheKind()
    {
        QFETCH(QString, path);
        QVERIFY(QFile::copy(path, dir->filePath("Chosen.ini")));
        QVERIFY(start());
        // Kind 0 encodes and kind 1 decodes. 'A' is 65, or 01000001, so the same pair of texts
        // serves both directions and a changed selection would show in the output.
        for (const int kind : {0, 1}) {
            w->kindList()->setCurrentIndex(kind);
            choose("Chosen");
            QTRY_COMPARE(w->currentLanguage(), QStringLiteral("Chosen"));
            QCOMPARE(w->kindList()->currentIndex(), kind);
            w->inputArea()->setText(kind == 0 ? "A" : "01000001");
            QTest::mouseClick(w->convertButton(), Qt::LeftButton);
            QCOMPARE(QByteArray::fromStdString(w->outputArea()->text()), kind == 0 ? "01000001" : "A");
            // Selecting the index a combo box already has emits no change, so the chooser is
            // cleared to make the next round's choice count as a new one.
            w->languageList()->setCurrentIndex(-1);
            QTRY_COMPARE(w->languageList()->currentIndex(), -1);
        }
    }

    // Every digit of both counters shows, in every delivered language: inside the group box, clear of the
    // caption's text, wide enough for its digits; up to five digits at the counter's own place.
    void countersShowEveryDigit_data() { deliveredFilesAreSound_data(); }
    void countersShowEveryDigit()
    {
        QFETCH(QString, path);
        if (!textIsMeasuredAsDrawn())
            QSKIP("the offscreen platform measures text unlike Windows: see tst_languagechoice_windows");
        QVERIFY(QFile::copy(path, dir->filePath("Chosen.ini")));
        QVERIFY(start());
        choose("Chosen");
        QTRY_COMPARE(w->currentLanguage(), QStringLiteral("Chosen"));
        // home is the counter's place in the original layout, and it binds only counts up to
        // 99'999; a longer number may move. Trailing spaces are cut from the caption first,
        // because the counter may cover them but not the letters.
        const auto check = [](QLabel *counter, QLabel *caption, QPoint home, std::size_t count) {
            QString ink = caption->text();
            while (ink.endsWith(' '))
                ink.chop(1);
            return counter->text() == QString::number(count) &&
                   counter->fontMetrics().horizontalAdvance(counter->text()) <= counter->width() &&
                   counter->geometry().right() <= counter->parentWidget()->contentsRect().right() &&
                   counter->x() > caption->x() + caption->fontMetrics().horizontalAdvance(ink) &&
                   (count > 99'999 || counter->pos() == home);
        };
        w->inputArea()->setText(std::string(1'061'475, 'x')); // through the window's own handler
        QVERIFY(check(w->inputCount(), w->inputCountLabel(), QPoint(224, 22), 1'061'475));
        const std::tuple<QLabel *, QLabel *, QPoint> counters[] = {
            {w->inputCount(), w->inputCountLabel(), QPoint(224, 22)},
            {w->outputCount(), w->outputCountLabel(), QPoint(88, 22)}};
        for (const auto &[counter, caption, home] : counters) {
            // 99'999 is the largest count that must stay at home. 4'000'000'000 is below 2^32
            // (4'294'967'296), so it fits a 32-bit size_t too.
            for (const std::size_t count : {std::size_t(0), std::size_t(99'999), std::size_t(1'061'475),
                                            std::size_t(123'456'789), std::size_t(4'000'000'000)}) {
                // Called directly, so that the largest counts can be shown without a text of
                // billions of bytes in the input area.
                showCount(counter, caption, home, count);
                QVERIFY2(check(counter, caption, home, count),
                         qPrintable(counter->objectName() + " " + QString::number(count)));
            }
        }
    }

    void captionsFitTheirControls_data() { deliveredFilesAreSound_data(); }
    void captionsFitTheirControls()
    {
        QFETCH(QString, path);
        if (!textIsMeasuredAsDrawn())
            QSKIP("the offscreen platform measures text unlike Windows: see tst_languagechoice_windows");
        QVERIFY(QFile::copy(path, dir->filePath("Chosen.ini")));
        QVERIFY(start());
        choose("Chosen");
        QTRY_COMPARE(w->currentLanguage(), QStringLiteral("Chosen"));
        // Lets events that are still pending run before anything is measured.
        QTest::qWait(20);

        // Drops the '&' that marks a shortcut letter, as it isn't drawn: "&Open" is measured as
        // "Open". Of a doubled "&&" the second goes and one stays, which is what a button draws.
        const auto textWidth = [](const QWidget *widget, QString text) {
            text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return widget->fontMetrics().horizontalAdvance(text);
        };
        for (QObject *c : w->components()) {
            if (auto *b = qobject_cast<QPushButton *>(c)) {
                // A button's icon takes its own width and a gap of 4 pixels away from the text; 8
                // more are kept free for the button's edges.
                const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
                QVERIFY2(textWidth(b, b->text()) + icon <= b->width() - 8,
                         qPrintable(b->objectName() + ": " + b->text()));
            } else if (auto *g = qobject_cast<QGroupBox *>(c)) {
                QVERIFY2(textWidth(g, g->title()) <= g->width() - 16, qPrintable(g->title()));
            }
        }
        // A label grows to the right; its text must end before the control beside it (a trailing space may
        // reach under it).
        const std::pair<QLabel *, QWidget *> neighbours[] = {{w->kindLabel(), w->kindList()},
                                                             {w->inputCountLabel(), w->inputCount()},
                                                             {w->outputCountLabel(), w->outputCount()},
                                                             {w->languageLabel(), w->languageList()},
                                                             {w->webLabel(), w->webLink()}};
        for (const auto &[label, next] : neighbours) {
            // In rich text, tags would be measured as if they were letters, so the width below is
            // right only for plain text.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QString ink = label->text();
            while (ink.endsWith(QLatin1Char(' ')))
                ink.chop(1);
            QVERIFY2(label->x() + label->margin() + textWidth(label, ink) < next->x(),
                     qPrintable(label->objectName() + ": " + label->text()));
        }
    }

private:
    // On Windows the offscreen platform draws text through FreeType, which ignores a font's stretch; the
    // windows platform draws it as Windows does, and the layout's tests run there too (under Wine, in a
    // private X server).
    // A bool for the test itself to skip on: QSKIP in a helper would only end the helper, and the test would
    // go on to its checks.
    static bool textIsMeasuredAsDrawn()
    {
#ifdef Q_OS_WIN
        return QGuiApplication::platformName() != QLatin1String("offscreen");
#else
        return true;
#endif
    }

    // A QVERIFY in here couldn't end the calling test, so the result is returned and [[nodiscard]]
    // makes the compiler warn when a test ignores it.
    [[nodiscard]] bool start() { return openWindow(w); }
    // Returns before the language has been applied, so callers wait for the effect. An item that
    // isn't listed fails the test but ends only this helper. Choosing the item already selected
    // changes nothing.
    void choose(const QString &item)
    {
        const int index = w->languageList()->findText(item, Qt::MatchExactly);
        QVERIFY2(index >= 0, qPrintable(item));
        w->languageList()->setCurrentIndex(index);
    }

    // Members are destroyed in reverse order, so a window still open goes first, then the dialogs,
    // and the folder last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<MainWindow> w;
};

// Supplies main() for this test program. The .moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file, and its generated code must see the class.
ZERONE_TEST_MAIN(TestLanguageChoice)

#include "tst_languagechoice.moc"
