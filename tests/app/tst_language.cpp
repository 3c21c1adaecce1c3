/*
 * Writes small language files and checks what they do to a running window: captions, hints, lines
 * of the two memos, items of the kind list and access keys. Most tests hand the file's text to
 * apply, which saves it, opens it with openLanguageFile and passes the result to applyLanguage;
 * the test then reads the window's widgets. The tests with data rows expect the start-up text and
 * items in each row, so every row needs a window that no earlier row has changed. One test calls
 * openLanguageFile alone, for names it must refuse.
 */
#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "Bytes.h"
#include "Captions.h"
#include "FakeDialogs.h"
#include "HotLink.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "WindowTest.h"
#include "ZeroneApplication.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

class TestLanguage : public WindowTest
{
    Q_OBJECT

private slots:
    void captionsAndHints()
    {
        // The section and some keys are in capitals and must match all the same. The last three
        // entries have nothing to set, a caption for a memo and two names without a caption here,
        // and must not disturb the others.
        apply("[FRMMAIN]\r\n"
              "frmMain.Caption=Zerone [*] & Co\r\n"
              "FRMMAIN.BUTTON1.CAPTION=Go\r\n"
              "frmMain.Button3.Caption=\r\n"
              "frmMain.GroupBox1.Caption=Eingabe\r\n"
              "frmMain.Label5.Caption=Sprache:\r\n"
              "frmMain.JvHotLink1.Caption=Our site\r\n"
              "frmMain.Button7.Hint=Saves the output\r\n"
              "frmMain.memInput.Hint=Type here\r\n"
              "frmMain.memInput.Caption=never\r\n"
              "frmMain.Nobody.Caption=ignored\r\n"
              "frmMain.savedlg.Caption=ignored\r\n");
        // Read from the native window, because QWidget treats "[*]" in a title as the place for
        // its modified mark. Here it has to reach the screen as written, and so does the "&".
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("Zerone [*] & Co"));
        QCOMPARE(w->convertButton()->text(), QStringLiteral("Go"));
        QCOMPARE(w->pasteButton()->text(),
                 QStringLiteral("Paste text ...")); // an empty value changes nothing
        QCOMPARE(w->inputGroup()->title(), QStringLiteral("Eingabe"));
        QCOMPARE(w->languageLabel()->text(), QStringLiteral("Sprache:"));
        QVERIFY(w->languageLabel()->width() >=
                w->languageLabel()->sizeHint().width()); // labels follow their text
        const QUrl address = w->webLink()->url();
        QCOMPARE(w->webLink()->text(), QStringLiteral("Our site"));
        QCOMPARE(w->webLink()->url(), address);
        QCOMPARE(w->saveButton()->property("Hint").toString(), QStringLiteral("Saves the output"));
        QCOMPARE(w->inputArea()->property("Hint").toString(), QStringLiteral("Type here"));
        QVERIFY(w->saveButton()->toolTip().isEmpty()); // hints are kept, never shown
    }

    // Names are compared as the user's locale folds letter case, whatever the name's letters: in Turkish an
    // upper-case I is the dotless ı, so FRMMAIN is not frmMain there (run under tr_TR too).
    void namesFoldAsTheLocaleDoes()
    {
        apply("[FRMMAIN]\r\nFRMMAIN.BUTTON1.CAPTION=Go\r\n[frmMain]\r\nfrmMain.Button4.Caption=Leeren\r\n");
        // Asked of the running locale rather than fixed, so the same test holds under any of them.
        const bool dotlessI = QLocale().toLower(QStringLiteral("I")) != QLatin1String("i");
        QCOMPARE(w->convertButton()->text(), dotlessI ? QStringLiteral("Convert") : QStringLiteral("Go"));
        // The first section of that name, as the locale folds it.
        QCOMPARE(w->clearButton()->text(), dotlessI ? QStringLiteral("Leeren") : QStringLiteral("Clear ..."));
    }

    void eightBitTextsGoThroughTheCharacterSet()
    {
        // F6 is ö and 80 is €. The second tells a Windows code page from Latin-1, where 80 is a
        // control character.
        apply("[frmMain]\r\nfrmMain.Button4.Caption=L\xF6schen \x80\r\n");
        QCOMPARE(w->clearButton()->text(), QStringLiteral("L\u00F6schen \u20AC"));
    }

    void inputLines_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<ByteString>("expected");
        QTest::addColumn<QString>("counter");
        const ByteString start = "(put your text/binary here)\r\n";
        // The counter caption from the file shows until the input area next changes.
        QTest::newRow("line 0 replaced, its break stays")
            << QByteArray("frmMain.memInput.lines[0]=hello") << ByteString("hello\r\n") << "7";
        QTest::newRow("empty value empties the line")
            << QByteArray("frmMain.memInput.lines[0]=") << ByteString("\r\n") << "2";
        // The value fsdef is a word of its own here, not text to put in. As nothing changes, the
        // counter keeps the file's caption.
        QTest::newRow("fsdef leaves it")
            << QByteArray("frmMain.memInput.lines[0]=fsdef") << start << "file's caption";
        QTest::newRow("line 1 does not exist at start-up")
            << QByteArray("frmMain.memInput.lines[1]=x") << start << "file's caption";
        // The index is matched as it is spelled: "00" does not stand for 0.
        QTest::newRow("leading zero is another key")
            << QByteArray("frmMain.memInput.lines[00]=x") << start << "file's caption";
    }
    void inputLines()
    {
        QFETCH(QByteArray, entries);
        QFETCH(ByteString, expected);
        QFETCH(QString, counter);
        // The counter's caption comes in the same file as the line, so a row shows at once whether
        // the memo changed: a number if it did, the caption if not.
        apply("[frmMain]\r\nfrmMain.lblnI.Caption=file's caption\r\n" + entries + "\r\n");
        QCOMPARE(show(w->inputArea()->text()), show(expected));
        QCOMPARE(w->inputCount()->text(), counter);
    }

    void linesCountedOnceAndGoneLinesLeftAlone()
    {
        w->inputArea()->setText("a\r\nb\r\nc");
        // An empty line 0 merges nothing; but replacing line 0 with a break-free value keeps three lines.
        apply("[frmMain]\r\nfrmMain.memInput.lines[0]=A\r\nfrmMain.memInput.lines[2]=C\r\nfrmMain.memInput."
              "lines[3]=D\r\n");
        QCOMPARE(show(w->inputArea()->text()), show("A\r\nb\r\nC"));
    }

    void outputLinesAreDisplayedRows()
    {
        // One run of digits without a break, so its rows come from wrapping alone. More than two
        // are needed, so that text is left after the replaced row 1.
        w->outputArea()->setText(ByteString(100, '1'));
        const std::size_t rows = w->outputArea()->lineCount();
        QVERIFY(rows > 2);
        // The text and the row lengths are taken before the file is applied, since the replacement
        // wraps the text anew.
        const ByteString before = w->outputArea()->text();
        const std::size_t first = w->outputArea()->line(0).size(), second = w->outputArea()->line(1).size();
        apply("[frmMain]\r\nfrmMain.memOutput.lines[1]=X\r\nfrmMain.Label4.Caption=never shown\r\n");
        QCOMPARE(show(w->outputArea()->text()),
                 show(before.substr(0, first) + "X" + before.substr(first + second)));
        // The replacement is a change, so the byte count has taken the place of the caption that
        // the same file gave.
        QCOMPARE(w->outputCount()->text(), QString::number(w->outputArea()->byteCount()));
    }

    // Every replacement is a change of its own, the same text included; one that comes after its line was
    // pulled away by an earlier one is none.
    void everyLineReplacementIsAChange()
    {
        w->outputArea()->setText(ByteString(1000, '1'));
        const std::size_t lines = w->outputArea()->lineCount();
        // With 13 rows or more, at least 11 are left once two are emptied, so row 9 is still a
        // full one when Z replaces it.
        QVERIFY(lines > 12);
        const ByteString line2 = w->outputArea()->line(2);
        // Set up after setText, so that only the changes made by the file are counted.
        QSignalSpy changes(w->outputArea(), &ByteMemo::changed);
        // Lines 0 and 3 emptied pull the rest up by two lines: the last one is then gone.
        apply("[frmMain]\r\nfrmMain.memOutput.lines[0]=\r\nfrmMain.memOutput.lines[2]=" +
              QByteArray::fromStdString(line2) +
              "\r\nfrmMain.memOutput.lines[3]=\r\nfrmMain.memOutput.lines[9]=Z\r\nfrmMain.memOutput.lines[" +
              QByteArray::number(qulonglong(lines - 1)) + "]=gone\r\n");
        // The four are row 0 emptied, row 2 given its own text again, row 3 emptied and row 9
        // replaced. The entry for the former last row finds no such row.
        QCOMPARE(changes.count(), 4);
        // All full rows are equally long, as the digits are all alike. With rows of 60, say, two
        // emptied ones take 120, and Z in place of a third takes 60 and adds 1: 821 remain.
        QCOMPARE(w->outputArea()->byteCount(), 1000u - 2 * line2.size() - line2.size() + 1);
        QCOMPARE(w->outputCount()->text(), QString::number(w->outputArea()->byteCount()));
    }

    void kindItems_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        // The new text counts as a new item, so the index goes from 0 to -1 instead of staying
        // with the position.
        QTest::newRow("replacing the selected item leaves no selection")
            << QByteArray("frmMain.cbInput.items[0]=Texte") << QStringList{"Texte", "Binary"} << -1;
        QTest::newRow("replacing another keeps the selection")
            << QByteArray("frmMain.cbInput.items[1]=Bin\xE4r") << QStringList{"Text", "Bin\u00E4r"} << 0;
        QTest::newRow("empty value changes nothing")
            << QByteArray("frmMain.cbInput.items[0]=") << QStringList{"Text", "Binary"} << 0;
        QTest::newRow("no item 2 to replace")
            << QByteArray("frmMain.cbInput.items[2]=x") << QStringList{"Text", "Binary"} << 0;
    }
    void kindItems()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        int changes = 0;
        connect(w->kindList(), &QComboBox::currentIndexChanged, this, [&] { ++changes; });
        apply("[frmMain]\r\n" + entries + "\r\n");
        QStringList shown;
        for (int i = 0; i < w->kindList()->count(); ++i)
            shown << w->kindList()->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(w->kindList()->currentIndex(), selected);
        // Losing the selection must happen silently: even in the row that ends at -1,
        // currentIndexChanged is not emitted.
        QCOMPARE(changes, 0);
        // With no kind selected Convert decodes.
        w->inputArea()->setText("01000001");
        // The same input tells the two modes apart. Decoded, 01000001 is 41, the letter A. Encoded
        // as text, each 0 becomes 00110000 and each 1 becomes 00110001, so eight characters give
        // 64 digits.
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QCOMPARE(show(w->outputArea()->text()),
                 show(selected == -1 ? "A"
                                     : "00110000001100010011000000110000001100000011000000110000"
                                       "00110001"));
    }

    void accessKeysFromAFile()
    {
        apply("[frmMain]\r\n"
              "frmMain.Button4.Caption=C&lear\r\n"
              "frmMain.GroupBox2.Caption=&Output\r\n"
              "frmMain.Label1.Caption=&Count && more\r\n"
              "frmMain.BitBtn1.Caption=Close\r\n");
        // The label shows its access key through rich text: the letter after "&" is underlined,
        // "&&" becomes one literal ampersand, and the spaces are made non-breaking.
        QCOMPARE(w->inputCountLabel()->text(), QStringLiteral("<u>C</u>ount&nbsp;&amp;&nbsp;more"));

        w->inputArea()->setFocus();
        // Clear acts a moment after the key, so the result is waited for and not compared at once.
        QTest::keyClick(w->inputArea(), Qt::Key_L, Qt::AltModifier);
        QTRY_COMPARE(w->inputArea()->byteCount(), 0u); // Clear pressed

        QTest::keyClick(w->inputArea(), Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), w->outputArea()); // the group box passes the focus on

        // Clear has already emptied the input, so it needs text again for the second press to
        // show.
        w->inputArea()->setText("again");
        w->copyButton()->setFocus();
        // On a button the letter works without Alt. In a memo the same key would simply be typed.
        QTest::keyClick(w->copyButton(), Qt::Key_L); // the letter alone on a button
        QTRY_COMPARE(w->inputArea()->byteCount(), 0u);

        w->inputArea()->setFocus();
        QTest::keyClick(w->inputArea(), Qt::Key_C, Qt::AltModifier); // "Close" without "&" has no access key
        // A press shows its effect late, so the window is given time to close before it is found
        // still open.
        QTest::qWait(300);
        QVERIFY(w->isVisible());
    }

    void openLanguageFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "sub/x.ini";
        QTest::newRow("backslash") << "sub\\x.ini";
        QTest::newRow("colon") << "c:x.ini";
        QTest::newRow("missing file") << "Missing.ini";
        QTest::newRow("folder of that name") << "Folder.ini";
        QTest::newRow("parent folder") << "..";
    }
    // Each name must give an empty optional. An exception would fail the row as well.
    void openLanguageFileNames()
    {
        QFETCH(QString, name);
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        // A folder with a file's name exists but cannot be read as one.
        QDir(dir.path()).mkpath(QStringLiteral("Folder.ini"));
        // The file really exists, so the row with the slash is refused for its name and not
        // because nothing is there.
        QFile f(dir.filePath(QStringLiteral("sub/x.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[frmMain]\r\nfrmMain.Caption=x\r\n");
        f.close();
        QVERIFY(!openLanguageFile(name).has_value());
    }

    void overlongCaptionsAreCut()
    {
        // Far longer than MaxCaptionLength, which has to stay below 100,000 for this test to show
        // a cut. One value goes to the title, a button, a label, a list item and a hint, as each
        // must be cut to the same length.
        const QByteArray longText(100'000, 'W');
        apply("[frmMain]\r\nfrmMain.Caption=" + longText + "\r\nfrmMain.Button1.Caption=" + longText +
              "\r\nfrmMain.Label3.Caption=" + longText + "\r\nfrmMain.cbInput.items[1]=" + longText +
              "\r\nfrmMain.Button7.Hint=" + longText + "\r\n");
        QCOMPARE(w->windowHandle()->title(), QString(MaxCaptionLength, QLatin1Char('W')));
        QCOMPARE(w->convertButton()->text(), QString(MaxCaptionLength, QLatin1Char('W')));
        QCOMPARE(w->kindLabel()->text(), QString(MaxCaptionLength, QLatin1Char('W')));
        QCOMPARE(w->kindList()->itemText(1), QString(MaxCaptionLength, QLatin1Char('W')));
        QCOMPARE(w->saveButton()->property("Hint").toString(), QString(MaxCaptionLength, QLatin1Char('W')));
    }

private:
    // Saves the bytes as Test.ini, opens the file by name and applies it to the window. A failed
    // check in here returns from this helper only: the test is marked as failed, but its remaining
    // lines still run.
    void apply(const QByteArray &bytes)
    {
        QFile f(dir.filePath(QStringLiteral("Test.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing writes out what QFile still buffers; the file is opened again by name on the
        // next line.
        f.close();
        const auto file = openLanguageFile(QStringLiteral("Test.ini"));
        QVERIFY(file.has_value());
        // The null ahead of the window must be passed over without keeping the window from its
        // texts.
        applyLanguage({nullptr, w.get()}, *file);
    }
};

// The .moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
ZERONE_TEST_MAIN(TestLanguage)

#include "tst_language.moc"
