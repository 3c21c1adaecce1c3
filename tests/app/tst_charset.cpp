// The window under a Russian locale (the test runs with LC_ALL=ru_RU.UTF-8, on Windows code page 1251): the
// character set is Windows-1251 from start-up, for pasting, Convert, Copy and language files alike.

#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "Bytes.h"
#include "CodePage.h"
#include "FakeDialogs.h"
#include "ProgramFolder.h"
#include "WindowTest.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The cases drive the window as a user would, by clicking its buttons, and compare bytes in the
// memos with text on the clipboard. The selected code page belongs to the whole process, so a case
// that selects another one relies on cleanup to put Windows-1251 back.
class TestCharset : public WindowTest
{
    Q_OBJECT

private slots:
    // The environment is checked before the shared set-up. A failed QCOMPARE returns at once, and
    // Qt Test then runs none of the cases, which would all fail for want of the right locale.
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QCOMPARE(GetACP(), 1251u);
#else
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("ru_RU.UTF-8"));
#endif
        WindowTest::initTestCase();
    }
    void cleanup()
    {
        // Runs after every case and every data row: otherwise the Thai or Vietnamese set would
        // still be selected for the cases that expect Windows-1251 bytes.
        CodePage::select(CodePage::Set::Windows1251);
        QGuiApplication::clipboard()->clear();
        WindowTest::cleanup();
    }

    // Has to stay the first case. Qt Test runs slots in the order they are declared, and cleanup
    // selects Windows-1251 itself, so further down this would pass whatever the start-up had
    // chosen.
    void theLocaleChoseTheSet() { QCOMPARE(CodePage::selected(), CodePage::Set::Windows1251); }

    void cyrillicPastedEncodedDecodedAndCopiedOut()
    {
        const QString russian = QStringLiteral("Привет, мир\n");
        QGuiApplication::clipboard()->setText(russian);
        QTest::mouseClick(w->clearButton(), Qt::LeftButton); // Clear
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton); // Paste
        // One byte per letter, and the lone \n becomes \r\n: 11 characters and a two-byte break
        // make the 13 counted below.
        QCOMPARE(show(w->inputArea()->text()), show("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n"));
        QCOMPARE(w->inputCount()->text(), QStringLiteral("13"));

        QTest::mouseClick(w->convertButton(), Qt::LeftButton); // Convert
        QCOMPARE(w->outputArea()->byteCount(), 13u * 8);
        // The first two bytes, CF and F0, as eight digits each with the highest bit first:
        // 11001111 11110000.
        QCOMPARE(QByteArray::fromStdString(w->outputArea()->text().substr(0, 16)),
                 QByteArray("1100111111110000"));

        roundTrip();
        // The memo holds \r\n, yet the clipboard must give back the single \n that was pasted.
        QCOMPARE(QGuiApplication::clipboard()->text(), russian);
    }

    void otherScriptsRoundTripUnderTheirSets_data()
    {
        // The enumeration travels as an int and is cast back to CodePage::Set in the test.
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Polish under Windows-1250")
            << int(CodePage::Set::Windows1250) << QStringLiteral("Zażółć gęślą jaźń")
            << QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1");
        QTest::newRow("Thai under Windows-874, vowel marks their own bytes")
            << int(CodePage::Set::Windows874) << QStringLiteral("สวัสดี")
            << QByteArray("\xCA\xC7\xD1\xCA\xB4\xD5");
        // The set has no single byte for ệ: it is stored as ê (EA) followed by the dot below (F2),
        // so four letters make five bytes.
        QTest::newRow("Vietnamese under Windows-1258, tones as combining marks")
            << int(CodePage::Set::Windows1258) << QStringLiteral("Việt") << QByteArray("Vi\xEA\xF2t");
    }
    void otherScriptsRoundTripUnderTheirSets()
    {
        QFETCH(int, set);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // The set must be selected before Paste, which turns the clipboard's text into bytes under
        // it. Convert and Copy then work under the same set.
        CodePage::select(CodePage::Set(set));
        QGuiApplication::clipboard()->setText(text);
        QTest::mouseClick(w->clearButton(), Qt::LeftButton);
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton);
        QCOMPARE(show(w->inputArea()->text()), show(bytes.toStdString()));
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        roundTrip();
        // What another program reads: the same letters, Vietnamese tones as combining marks.
        QCOMPARE(QGuiApplication::clipboard()->text().normalized(QString::NormalizationForm_C),
                 text.normalized(QString::NormalizationForm_C));
    }

    void outsideTheSetBecomesQuestionMark()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("é€Ж"));
        QTest::mouseClick(w->clearButton(), Qt::LeftButton);
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton);
        // é has no place in Windows-1251 and costs one byte, "?"; € is 88 and Ж is C6 there, so
        // the characters after the lost one are unharmed.
        QCOMPARE(show(w->inputArea()->text()), show("?\x88\xC6"));
    }

    void languageFileInCyrillic()
    {
        QFile file(dir.filePath(QStringLiteral("Русский.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No mark at the start, so the bytes are read through the selected set. The second key is
        // in capitals and must still find the label.
        file.write(
            "[frmMain]\r\nfrmMain.Button1.Caption=\xCF\xF0\xE5\xEE\xE1\xF0\xE0\xE7\xEE\xE2\xE0\xF2\xFC\r\n"
            "FRMMAIN.LABEL3.CAPTION=\xC2\xE8\xE4:\r\n");
        file.close();
        const auto language = openLanguageFile(QStringLiteral("Русский.ini"));
        QVERIFY(language.has_value());
        applyLanguage({w.get()}, *language);
        QCOMPARE(w->convertButton()->text(), QStringLiteral("Преобразовать"));
        QCOMPARE(w->kindLabel()->text(), QStringLiteral("Вид:"));
    }

    // Files marked as Unicode, as Notepad saves them: their letters whatever the code page, and a line of
    // the input area gets the code page's bytes for them.
    void unicodeLanguageFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("[frmMain]\r\nfrmMain.Button1.Caption=Преобразовать\r\n"
                                            "frmMain.memInput.lines[0]=Привет\r\n");
        QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + text.toUtf8();
        // These encoders write no byte order mark unless asked to, so each row puts its own in
        // front. П (U+041F) is 1F 04 in the first and 04 1F in the second.
        QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
        QTest::newRow("UTF-16 LE") << "\xFF\xFE" + QByteArray(le(text));
        QTest::newRow("UTF-16 BE") << "\xFE\xFF" + QByteArray(be(text));
    }
    void unicodeLanguageFiles()
    {
        QFETCH(QByteArray, bytes);
        QFile file(dir.filePath(QStringLiteral("Unicode.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const auto language = openLanguageFile(QStringLiteral("Unicode.ini"));
        QVERIFY(language.has_value());
        applyLanguage({w.get()}, *language);
        QCOMPARE(w->convertButton()->text(), QStringLiteral("Преобразовать"));
        QCOMPARE(show(w->inputArea()->text()), show("\xCF\xF0\xE8\xE2\xE5\xF2\r\n")); // its break stays
    }

    // A file marked as Unicode that is not valid in it is not read: the error box says so.
    void markedFileNotValidIsNotRead()
    {
        const QString path = dir.filePath(QStringLiteral("Broken.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CF opens a two-byte sequence in UTF-8 and must be followed by a byte from 80 to BF. F0
        // is not one, so the text contradicts its mark.
        file.write("\xEF\xBB\xBF[frmMain]\r\nfrmMain.Button1.Caption=\xCF\xF0\r\n"); // Windows-1251 bytes
        file.close();
        try {
            (void)openLanguageFile(QStringLiteral("Broken.ini"));
            // Reached only if nothing was thrown. An empty optional would fail here too: this file
            // has to raise the error.
            QFAIL("the file was read");
        } catch (const LanguageFileError &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     "Cannot open file " + ProgramFolder::path() + QDir::separator() + "Broken.ini");
        }
    }

private:
    // The output's digits back into the input, decoded, and the result copied.
    void roundTrip()
    {
        // Kept before setText overwrites it. The caller must have converted already, so that the
        // output holds the digits of this very input. Afterwards Binary stays selected and the
        // decoded text is on the clipboard.
        const ByteString input = w->inputArea()->text();
        w->inputArea()->setText(w->outputArea()->text());
        w->kindList()->setCurrentIndex(1); // Binary
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QCOMPARE(show(w->outputArea()->text()), show(input));
        QTest::mouseClick(w->copyButton(), Qt::LeftButton); // Copy
    }
};

ZERONE_TEST_MAIN(TestCharset)
#include "tst_charset.moc"
