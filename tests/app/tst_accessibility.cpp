// What a screen reader receives from the window: every accessibility event with the class that the platform
// bridges cast it to (a wrong class crashes the program under a screen reader), and the changed text and
// positions the text events carry.

#include "AccessibleNotes.h"
#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "ByteMemoAccessible.h"
#include "ByteText.h"
#include "Captions.h"
#include "CodePage.h"
#include "FakeDialogs.h"
#include "HotLink.h"
#include "ProgramFolder.h"
#include "WindowTest.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Heard
{
    QAccessible::Event type;
    QString object;
    bool rightClass;
    int position = -1;
    QString removed, inserted;
    int end = -1; // of a selection
    const QObject *source = nullptr;
    int child = -1;
};

std::vector<Heard> &heard()
{
    static std::vector<Heard> events;
    return events;
}

template <typename T> bool is(QAccessibleEvent *event)
{
    return dynamic_cast<T *>(event) != nullptr;
}

// The classes Qt's bridges take each event type for.
bool rightClass(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
        return is<QAccessibleTextInsertEvent>(event);
    case QAccessible::TextRemoved:
        return is<QAccessibleTextRemoveEvent>(event);
    case QAccessible::TextUpdated:
        return is<QAccessibleTextUpdateEvent>(event);
    case QAccessible::TextCaretMoved:
        return is<QAccessibleTextCursorEvent>(event);
    case QAccessible::TextSelectionChanged:
        return is<QAccessibleTextSelectionEvent>(event);
    case QAccessible::ValueChanged:
        return is<QAccessibleValueChangeEvent>(event);
    case QAccessible::StateChanged:
        return is<QAccessibleStateChangeEvent>(event);
    case QAccessible::TableModelChanged:
        return is<QAccessibleTableModelChangeEvent>(event);
    default:
        return true;
    }
}

void listen(QAccessibleEvent *event)
{
    Heard h{event->type(),
            event->object() ? event->object()->objectName() : QString(),
            rightClass(event),
            -1,
            {},
            {},
            -1};
    if (h.rightClass) {
        if (auto *insert = dynamic_cast<QAccessibleTextInsertEvent *>(event))
            h = {h.type, h.object, true, insert->changePosition(), {}, insert->textInserted(), -1};
        else if (auto *remove = dynamic_cast<QAccessibleTextRemoveEvent *>(event))
            h = {h.type, h.object, true, remove->changePosition(), remove->textRemoved(), {}, -1};
        else if (auto *update = dynamic_cast<QAccessibleTextUpdateEvent *>(event))
            h = {h.type,
                 h.object,
                 true,
                 update->changePosition(),
                 update->textRemoved(),
                 update->textInserted(),
                 -1};
        else if (auto *selection = dynamic_cast<QAccessibleTextSelectionEvent *>(event))
            h.position = selection->selectionStart(), h.end = selection->selectionEnd();
        else if (auto *cursor = dynamic_cast<QAccessibleTextCursorEvent *>(event))
            h.position = cursor->cursorPosition();
    }
    h.source = event->object();
    h.child = event->child();
    heard().push_back(h);
}

// The focus events heard, as "object" or "object child", where object is `names`' name for the source.
QStringList focusEvents(const std::vector<std::pair<const QObject *, QString>> &names)
{
    QStringList events;
    for (const Heard &h : heard()) {
        if (h.type != QAccessible::Focus)
            continue;
        QString name = QStringLiteral("?");
        for (const auto &[object, objectName] : names)
            if (object == h.source)
                name = objectName;
        events << (h.child < 0 ? name : QStringLiteral("%1 %2").arg(name).arg(h.child));
    }
    return events;
}

// Writes a language file of `content` named `name` into the program's folder and applies it to `window`;
// false when it could not be written or opened.
bool applyLanguageFile(MainWindow &window, const QTemporaryDir &folder, const char *name, const char *content)
{
    QFile file(folder.filePath(QLatin1String(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0)
        return false;
    file.close();
    const auto language = openLanguageFile(QLatin1String(name));
    if (!language)
        return false;
    applyLanguage({&window}, *language);
    return true;
}

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The names of the interfaces related to `object` by `relation`.
QStringList related(QObject *object, QAccessible::Relation relation)
{
    QStringList names;
    for (const auto &[other, kind] : accessible(object)->relations(relation))
        names << other->text(QAccessible::Name);
    return names;
}

// The text changes heard from `object`, as "position -removed +inserted".
QStringList textChanges(const QString &object)
{
    QStringList changes;
    for (const Heard &h : heard())
        if (h.object == object && (h.type == QAccessible::TextInserted ||
                                   h.type == QAccessible::TextRemoved || h.type == QAccessible::TextUpdated))
            changes << QStringLiteral("%1 -%2 +%3").arg(h.position).arg(h.removed, h.inserted);
    return changes;
}

QStringList wrongClasses()
{
    QStringList wrong;
    for (const Heard &h : heard())
        if (!h.rightClass)
            wrong << QStringLiteral("%1 of %2").arg(int(h.type)).arg(h.object);
    return wrong;
}

int lastCaret(const QString &object)
{
    int caret = -1;
    for (const Heard &h : heard())
        if (h.object == object && h.type == QAccessible::TextCaretMoved)
            caret = h.position;
    return caret;
}

} // namespace

class TestAccessibility : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WindowTest::initTestCase();
        for (const char *language : {"English.ini", "Deutsch.ini"}) { // the chooser's items
            QFile file(dir.filePath(QLatin1String(language)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        previous = QAccessible::installUpdateHandler(listen);
        // As when a screen reader is running: the platform's accessibility switched on.
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY2(QAccessible::isActive(), "accessibility could not be switched on");
    }
    void cleanupTestCase()
    {
        QAccessible::installUpdateHandler(previous);
        WindowTest::cleanupTestCase();
    }
    void init()
    {
        WindowTest::init();
        heard().clear();
    }
    void cleanup()
    {
        QVERIFY2(wrongClasses().isEmpty(), qPrintable(wrongClasses().join(QLatin1String(", "))));
        WindowTest::cleanup();
    }

    void typingTellsEachCharacterAndTheCaret()
    {
        w->inputArea()->setFocus();
        QTest::keyClick(w->inputArea(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->inputArea(), "ab");
        QTest::keyClick(w->inputArea(), Qt::Key_Backspace);
        QCOMPARE(textChanges("memInput"), QStringList({"29 - +a", "30 - +b", "30 -b +"}));
        QCOMPARE(lastCaret("memInput"), 30);
    }

    void selectingTellsTheSelection()
    {
        w->inputArea()->setFocus();
        QTest::keyClick(w->inputArea(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->inputArea(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w->inputArea(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w->inputArea(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(w->inputArea(), Qt::Key_End, Qt::ShiftModifier); // the same selection: nothing new
        QTest::keyClick(w->inputArea(), Qt::Key_Left);                   // drops the selection
        QStringList selections;
        for (const Heard &h : heard())
            if (h.type == QAccessible::TextSelectionChanged && h.object == "memInput")
                selections << QStringLiteral("%1-%2").arg(h.position).arg(h.end);
        QCOMPARE(selections, QStringList({"0-1", "0-2", "0-27", "0-0"}));
        QCOMPARE(lastCaret("memInput"), 0);
    }

    void pasteClearConvertAndALanguageLine()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("X\nY"));
        w->inputArea()->setCaretPosition(0);
        QTest::mouseClick(w->pasteButton(), Qt::LeftButton); // Paste
        QTest::mouseClick(w->clearButton(), Qt::LeftButton); // Clear
        QTest::keyClicks(w->inputArea(), "A");
        QTest::mouseClick(w->convertButton(), Qt::LeftButton); // Convert
        QTest::mouseClick(w->convertButton(), Qt::LeftButton); // again: the old digits go first
        QCOMPARE(textChanges("memInput"),
                 QStringList({"0 - +X\r\nY", "0 -X\r\nY(put your text/binary here)\r\n +", "0 - +A"}));
        QCOMPARE(textChanges("memOutput"), QStringList({"0 - +01000001", "0 -01000001 +", "0 - +01000001"}));

        QVERIFY(applyLanguageFile(*w, dir, "Lines.ini", "[frmMain]\r\nfrmMain.memOutput.lines[0]=Z\r\n"));
        QCOMPARE(textChanges("memOutput").last(), QStringLiteral("0 -01000001 +Z"));
        QGuiApplication::clipboard()->clear();
    }

    void aLargeChangeCarriesABoundedText()
    {
        w->outputArea()->setText(std::string(AccessibleNotes::MaxEventText + 10, '1'));
        const QStringList changes = textChanges("memOutput");
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().size(),
                 qsizetype(AccessibleNotes::MaxEventText) + 5); // "0 - +" and the text
    }

    // A list is what Qt makes of it (its items as children, its current item as its name and text), tied to
    // the label beside it both ways; the label keeps no buddy, so its access letter does nothing.
    void listsKeepTheirItemsAndTheirLabels_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("label");
        QTest::newRow("Kind") << "cbInput"
                              << "Label3";
        QTest::newRow("language") << "cbLang"
                                  << "Label5";
    }
    void listsKeepTheirItemsAndTheirLabels()
    {
        QFETCH(QString, list);
        QFETCH(QString, label);
        auto *box = w->findChild<QComboBox *>(list);
        auto *caption = w->findChild<QLabel *>(label);
        QVERIFY(box && caption);
        QVERIFY(box->count() >= 2);
        // On Linux the list is named by its current item, which is where Orca looks for it; elsewhere by its
        // label, as Qt names it.
#ifdef Q_OS_UNIX
        const auto nameAt = [&](int index) { return box->itemText(index); };
#else
        const auto nameAt = [&](int) { return labelShownText(caption); };
#endif
        QAccessibleInterface *iface = accessible(box);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), nameAt(box->currentIndex()));
        QVERIFY(iface->textInterface());
        QCOMPARE(iface->textInterface()->text(0, -1), box->currentText());
        QCOMPARE(iface->childCount(), 1);
        QAccessibleInterface *items = iface->child(0);
        QCOMPARE(items->object(), box->view());
        QCOMPARE(iface->indexOfChild(items), 0);
        QCOMPARE(items->parent()->object(), box);
        QCOMPARE(items->childCount(), box->count());
        QCOMPARE(items->child(1)->text(QAccessible::Name), box->itemText(1));
        QCOMPARE(related(box, QAccessible::Label), QStringList{labelShownText(caption)});
        QCOMPARE(related(caption, QAccessible::Labelled), QStringList{nameAt(box->currentIndex())});
        QVERIFY(!caption->buddy());

        box->setCurrentIndex(1);
        QCOMPARE(iface->text(QAccessible::Name), nameAt(1));
        QCOMPARE(iface->textInterface()->text(0, -1), box->itemText(1));
    }

    // A counter is read as the number it shows, tied to its caption: "N. of char(s): 29", the caption once.
    void countersAreTheirNumberAfterTheirCaption()
    {
        QCOMPARE(accessible(w->inputCount())->text(QAccessible::Name), QStringLiteral("29"));
        QCOMPARE(accessible(w->outputCount())->text(QAccessible::Name), QStringLiteral("0"));
        QCOMPARE(related(w->inputCount(), QAccessible::Label), QStringList{"N. of char(s):"});
        QCOMPARE(related(w->outputCountLabel(), QAccessible::Labelled), QStringList{"0"});
        w->inputArea()->clear();
        QCOMPARE(accessible(w->inputCount())->text(QAccessible::Name), QStringLiteral("0"));
        const bool told = std::any_of(heard().begin(), heard().end(), [](const Heard &h) {
            return h.type == QAccessible::NameChanged && h.object == QLatin1String("lblnI");
        });
        QVERIFY2(told, "no name change heard for the input counter");
    }

    // What a language file changes reaches the names and the ties.
    void aLanguageFileChangesWhatIsAnnounced()
    {
        QAccessibleInterface *link = accessible(w->webLink());
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), w->webLink()->text());
        QVERIFY(link->actionInterface());
        QVERIFY(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        // A control whose label changes is a new object to screen readers (one may keep a control's label
        // as long as it knows it), at once when it has no focus, else once it loses it.
        const auto idOf = [](QWidget *widget) { return QAccessible::uniqueId(accessible(widget)); };
        w->languageList()->setFocus();
        QTRY_VERIFY(w->languageList()->hasFocus());
        const QAccessible::Id kindBefore = idOf(w->kindList()), languageBefore = idOf(w->languageList());
        const QAccessible::Id countBefore = idOf(w->inputCount());
        QVERIFY(applyLanguageFile(
            *w, dir, "Names.ini",
            "[frmMain]\r\nfrmMain.Label3.Caption=&Art:\r\nfrmMain.Label5.Caption=Sprache: \r\n"
            "frmMain.Label1.Caption=Zeichen: \r\nfrmMain.Label2.Caption=Zeichen && mehr:\r\n"
            "frmMain.JvHotLink1.Caption=Unsere Seite\r\nfrmMain.cbInput.items[1]=Bin\xe4r\r\n"
            "frmMain.GroupBox1.Caption=&&&Eingabe && Text: \r\nfrmMain.GroupBox2.Caption=A&usgabe&\r\n"));
        // A text area is named by its group box's caption as the box shows it.
        QCOMPARE(accessible(w->inputArea())->text(QAccessible::Name), QStringLiteral("&Eingabe & Text:"));
        QCOMPARE(accessible(w->outputArea())->text(QAccessible::Name), QStringLiteral("Ausgabe"));
        QCOMPARE(related(w->kindList(), QAccessible::Label), QStringList{"Art:"});
        QVERIFY(idOf(w->kindList()) != kindBefore);
        QVERIFY(idOf(w->inputCount()) != countBefore);
        QCOMPARE(idOf(w->languageList()), languageBefore);
        w->kindList()->setFocus();
        QTRY_VERIFY(!w->languageList()->hasFocus());
        QVERIFY(idOf(w->languageList()) != languageBefore);
        QCOMPARE(related(w->languageList(), QAccessible::Label), QStringList{"Sprache:"});
#ifdef Q_OS_UNIX
        // The list's key binding is the access key that reaches it (its box's), never Down, which a screen
        // reader would take for the mnemonic "n".
        QCOMPARE(accessible(w->kindList())->text(QAccessible::Accelerator),
                 QKeySequence(Qt::ALT | Qt::Key_E).toString(QKeySequence::NativeText));
#endif
        QCOMPARE(related(w->languageList(), QAccessible::Label), QStringList{"Sprache:"});
        QCOMPARE(related(w->inputCount(), QAccessible::Label), QStringList{"Zeichen:"});
        QCOMPARE(related(w->outputCount(), QAccessible::Label), QStringList{"Zeichen & mehr:"});
        QCOMPARE(accessible(w->kindList())->child(0)->child(1)->text(QAccessible::Name),
                 QStringLiteral("Bin\u00e4r"));
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("Unsere Seite"));
        // The labels stay without buddies: their access letters do nothing.
        QVERIFY(!w->kindLabel()->buddy());
        QVERIFY(!w->languageLabel()->buddy());
    }

    // With the list closed, an arrow key changes the Kind and its item takes the screen reader's focus, as in
    // a GTK list; a change the program makes while the list has no focus says nothing. Opening the list ends
    // on its current item; closing it gives the focus back to the list.
    void listChangesAreAnnounced()
    {
        QComboBox *kind = w->kindList();
        const std::vector<std::pair<const QObject *, QString>> names{{kind, QStringLiteral("cbInput")},
                                                                     {kind->view(), QStringLiteral("items")}};
        kind->setFocus();
        QTRY_VERIFY(kind->hasFocus());
        heard().clear();
        QTest::keyClick(kind, Qt::Key_Down);
        QTest::keyClick(kind, Qt::Key_Up);
        QCOMPARE(focusEvents(names), QStringList({"items 1", "items 0"}));

        // The screen reader was left on the item: opening the list hands the focus back to the list's box,
        // then into the open list, to the current item (a screen reader that hears nothing new when the
        // focus stays on one object then hears the box and the item).
        const auto last = [&] { return focusEvents(names).value(focusEvents(names).size() - 1); };
        heard().clear();
        kind->showPopup();
        QTRY_VERIFY(kind->view()->isVisible());
        QTRY_COMPARE(last(), QStringLiteral("items 0"));
        QVERIFY2(focusEvents(names).indexOf(QStringLiteral("cbInput")) >= 0,
                 qPrintable(focusEvents(names).join(QLatin1Char(','))));
        QVERIFY(focusEvents(names).lastIndexOf(QStringLiteral("cbInput")) <
                focusEvents(names).lastIndexOf(QStringLiteral("items 0")));
        heard().clear();
        kind->hidePopup();
        QTRY_COMPARE(focusEvents(names), QStringList{"cbInput"});
        // Back on the list: opening it ends on its current item, also after an item was picked in it.
        kind->showPopup();
        QTRY_VERIFY(kind->view()->isVisible());
        QTest::keyClick(kind->view(), Qt::Key_Down);
        QTest::keyClick(kind->view(), Qt::Key_Return);
        QTRY_VERIFY(!kind->view()->isVisible());
        QCOMPARE(kind->currentIndex(), 1);
        QTRY_COMPARE(last(), QStringLiteral("cbInput"));
        heard().clear();
        kind->showPopup();
        QTRY_VERIFY(kind->view()->isVisible());
        QTRY_COMPARE(last(), QStringLiteral("items 1"));
        kind->hidePopup();
        QTRY_VERIFY(!kind->view()->isVisible());

        // The item view now has a current row; a language file that replaces items keeps it where it is.
        w->inputArea()->setFocus();
        QTRY_VERIFY(!kind->hasFocus());
        heard().clear();
        kind->setCurrentIndex(1);
        QVERIFY(applyLanguageFile(
            *w, dir, "Items.ini",
            "[frmMain]\r\nfrmMain.cbInput.items[0]=Texte\r\nfrmMain.cbInput.items[1]=Binaire\r\n"));
        QCOMPARE(focusEvents(names).join(QLatin1Char(',')), QString());
    }

    // What a screen reader reads by character, word and line: a word takes the spaces after it, a line its
    // line break, and the line after the last is nothing.
    void textByCharacterWordAndLine_data()
    {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("expected"); // "from-to text"
        const int character = QAccessible::CharBoundary, word = QAccessible::WordBoundary,
                  line = QAccessible::LineBoundary;
        // The input area holds "ab  cd\r\nef": rows "ab  cd\r\n" (0-8) and "ef" (8-10).
        QTest::newRow("character at") << "at" << 1 << character << "1-2 b";
        QTest::newRow("word at its start") << "at" << 0 << word << "0-4 ab  ";
        QTest::newRow("word at a space after it") << "at" << 3 << word << "0-4 ab  ";
        QTest::newRow("word before") << "before" << 4 << word << "0-4 ab  ";
        QTest::newRow("word after") << "after" << 1 << word << "4-6 cd";
        QTest::newRow("a line break is one unit, CR LF together") << "at" << 6 << word << "6-8 \r\n";
        QTest::newRow("after a line break, the next word") << "after" << 6 << word << "8-10 ef";
        QTest::newRow("line at, with its break") << "at" << 2 << line << "0-8 ab  cd\r\n";
        QTest::newRow("line after") << "after" << 2 << line << "8-10 ef";
        QTest::newRow("line before") << "before" << 9 << line << "0-8 ab  cd\r\n";
        QTest::newRow("line at the end") << "at" << 10 << line << "8-10 ef";
        QTest::newRow("nothing after the last line") << "after" << 9 << line << "10-10 ";
        QTest::newRow("nothing before the first") << "before" << 1 << line << "0-0 ";
    }
    void textByCharacterWordAndLine()
    {
        QFETCH(QString, ask);
        QFETCH(int, offset);
        QFETCH(int, boundary);
        QFETCH(QString, expected);
        w->inputArea()->setText("ab  cd\r\nef");
        QAccessibleTextInterface *text = accessible(w->inputArea())->textInterface();
        const auto type = QAccessible::TextBoundaryType(boundary);
        int from = -1, to = -1;
        const QString got = ask == QLatin1String("at") ? text->textAtOffset(offset, type, &from, &to)
                            : ask == QLatin1String("before")
                                ? text->textBeforeOffset(offset, type, &from, &to)
                                : text->textAfterOffset(offset, type, &from, &to);
        QCOMPARE(QStringLiteral("%1-%2 %3").arg(from).arg(to).arg(got), expected);
    }

    // A character, for a screen reader as for the arrow keys, is a letter with its marks: a Thai consonant
    // with its vowel and tone is read as one, wherever in it the offset falls.
    void aCharacterIsALetterWithItsMarks_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("at the consonant") << 0 << QString::fromUtf8("0-3 ที่");
        QTest::newRow("at its tone") << 2 << QString::fromUtf8("0-3 ที่");
        QTest::newRow("the next consonant alone") << 3 << QString::fromUtf8("3-4 น");
        QTest::newRow("a line break whole, from its LF") << 5 << QStringLiteral("4-6 \r\n");
    }
    void aCharacterIsALetterWithItsMarks()
    {
        QFETCH(int, offset);
        QFETCH(QString, expected);
        CodePage::select(CodePage::Set::Windows874);
        w->inputArea()->setText(ByteText::toBytes(QString::fromUtf8("ที่น\r\n")));
        QAccessibleTextInterface *text = accessible(w->inputArea())->textInterface();
        int from = -1, to = -1;
        const QString got = text->textAtOffset(offset, QAccessible::CharBoundary, &from, &to);
        CodePage::select(CodePage::Set::Windows1252);
        QCOMPARE(QStringLiteral("%1-%2 %3").arg(from).arg(to).arg(got), expected);
    }

    // A screen reader asking for the text at the caret after 50 MB were converted: the answer is a window of
    // the digits, read from the input's bytes; none of the 400 MB are stored.
    void askingForTextStoresNoDigits()
    {
        w->inputArea()->setText(std::string(50'000'000, 'Z'));
        w->kindList()->setCurrentIndex(0);
        QTest::mouseClick(w->convertButton(), Qt::LeftButton);
        QVERIFY(w->outputArea()->isUnstored());
        w->outputArea()->setCaretPosition(200'000'123);
        QAccessibleTextInterface *text = accessible(w->outputArea())->textInterface();
        const int caret = text->cursorPosition();
        QCOMPARE(caret, 200'000'123);
        int from = -1, to = -1;
        const QAccessible::TextBoundaryType boundaries[] = {
            QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
            QAccessible::NoBoundary};
        for (QAccessible::TextBoundaryType boundary : boundaries) {
            const QString at = text->textAtOffset(caret, boundary, &from, &to);
            QVERIFY(at.size() <= qsizetype(ByteMemoAccessible::MaxAnswerText));
            QCOMPARE(at.size(), qsizetype(to - from));
            if (boundary != QAccessible::NoBoundary)
                QVERIFY2(from <= caret && caret < to, qPrintable(QStringLiteral("%1..%2").arg(from).arg(to)));
            QString digits; // "Z" is 01011010
            for (int p = from; p < to; ++p)
                digits += QLatin1Char("01011010"[p % 8]);
            QCOMPARE(at, digits);
            text->textBeforeOffset(caret, boundary, &from, &to);
            text->textAfterOffset(caret, boundary, &from, &to);
        }
        QCOMPARE(text->text(0, -1).size(), qsizetype(ByteMemoAccessible::MaxAnswerText));
        QCOMPARE(accessible(w->outputArea())->text(QAccessible::Value).size(),
                 qsizetype(ByteMemoAccessible::MaxAnswerText));
        QCOMPARE(text->characterCount(), 400'000'000);
        QVERIFY(w->outputArea()->isUnstored());
    }

private:
    QAccessible::UpdateHandler previous = nullptr;
};

ZERONE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
