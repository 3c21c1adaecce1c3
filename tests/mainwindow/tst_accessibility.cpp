// What a screen reader receives from the window: every accessibility event with the class that the platform
// bridges cast it to (a wrong class crashes the program under a screen reader), and the changed text and
// positions the text events carry.

#include "ApplyLanguage.h"
#include "ByteMemo.h"
#include "ByteMemoAccessible.h"
#include "FakeDialogs.h"
#include "HotLink.h"
#include "ProgramFolder.h"
#include "WindowTest.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <memory>
#include <vector>

namespace {

// What an event carried, copied out while the handler runs, because the tests look at it long
// after the event object is gone.
struct Heard
{
    QAccessible::Event type;
    QString object;
    bool rightClass;
    // Where the text changed, where the caret stands, or where the selection starts, depending on
    // the type; -1 when the event carries no position.
    int position = -1;
    QString removed, inserted;
    int end = -1; // of a selection
};

// The handler is a plain function without an object to keep things in, so it shares this list with
// the tests. The order is that of arrival, which textChanges and lastCaret rely on.
std::vector<Heard> &heard()
{
    static std::vector<Heard> events;
    return events;
}

// Looks at the real class of the object, whatever its type() claims; a class derived from T passes
// too.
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
    // Types not named above pass with whatever class they come in.
    default:
        return true;
    }
}

void listen(QAccessibleEvent *event)
{
    // Starts with what can be read from the base class alone, so that an event of the wrong class
    // is still recorded and can be reported by cleanup.
    Heard h{event->type(),
            event->object() ? event->object()->objectName() : QString(),
            rightClass(event),
            -1,
            {},
            {},
            -1};
    // The cursor event is tried last because Qt derives the insert, remove, update and selection
    // events from it: tried earlier, it would match them and their texts would be lost.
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
    heard().push_back(h);
}

// The text changes heard from `object`, as "position -removed +inserted".
QStringList textChanges(const QString &object)
{
    // The two texts go into one arg() call, which fills both places in a single pass; in separate
    // calls, a "%3" inside the removed text would be taken for a place to fill. An insertion has
    // nothing removed and reads "29 - +a".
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

// Gives -1, which is no caret position, when no caret event was heard from the object.
int lastCaret(const QString &object)
{
    int caret = -1;
    for (const Heard &h : heard())
        if (h.object == object && h.type == QAccessible::TextCaretMoved)
            caret = h.position;
    return caret;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The folder has to exist before it is set as the program's folder: the tests write their
        // language files there and then open them by bare name.
        QVERIFY(dir.isValid());
        ProgramFolder::setOverride(dir.path());
        // Installed before accessibility is switched on, so that no event goes by unheard. The
        // call returns the handler that was there before, which cleanupTestCase puts back.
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
        ProgramFolder::setOverride({});
    }
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
        // Emptied once the window is open, so that a test finds only the events of its own actions
        // and can compare whole lists.
        heard().clear();
    }
    void cleanup()
    {
        // Runs after each test function, so every scenario here also checks the classes of the
        // events it caused. It comes before the window is closed, and the events of closing are
        // therefore not part of it.
        QVERIFY2(wrongClasses().isEmpty(), qPrintable(wrongClasses().join(QLatin1String(", "))));
        QVERIFY(closeWindow(w, dialogs));
    }

    void typingTellsEachCharacterAndTheCaret()
    {
        w->memInput->setFocus();
        QTest::keyClick(w->memInput, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->memInput, "ab");
        QTest::keyClick(w->memInput, Qt::Key_Backspace);
        // The memo starts with "(put your text/binary here)" and a CR LF, 27 + 2 = 29 characters,
        // so Ctrl+End puts the caret at 29. "a" goes in at 29 and "b" at 30, and Backspace takes
        // "b" out at 30, where the caret stays.
        QCOMPARE(textChanges("memInput"), QStringList({"29 - +a", "30 - +b", "30 -b +"}));
        QCOMPARE(lastCaret("memInput"), 30);
    }

    void selectingTellsTheSelection()
    {
        w->memInput->setFocus();
        QTest::keyClick(w->memInput, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->memInput, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w->memInput, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w->memInput, Qt::Key_Left); // drops the selection
        QStringList selections;
        for (const Heard &h : heard())
            if (h.type == QAccessible::TextSelectionChanged && h.object == "memInput")
                selections << QStringLiteral("%1-%2").arg(h.position).arg(h.end);
        // Ctrl+Home adds no entry, as there was no selection to drop. Left does drop one, and that
        // is told as an empty range at the caret, 0-0.
        QCOMPARE(selections, QStringList({"0-1", "0-2", "0-0"}));
        QCOMPARE(lastCaret("memInput"), 0);
    }

    void pasteClearConvertAndALanguageLine()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("X\nY"));
        // At the start, so that the paste lands before the text already there and Clear then
        // removes both in one piece.
        w->memInput->setCaretPosition(0);
        QTest::mouseClick(w->Button3, Qt::LeftButton); // Paste
        QTest::mouseClick(w->Button4, Qt::LeftButton); // Clear
        QTest::keyClicks(w->memInput, "A");
        QTest::mouseClick(w->Button1, Qt::LeftButton); // Convert
        QTest::mouseClick(w->Button1, Qt::LeftButton); // again: the old digits go first
        // The clipboard's single LF arrives as CR LF, and the event has to carry the text as the
        // memo holds it.
        QCOMPARE(textChanges("memInput"),
                 QStringList({"0 - +X\r\nY", "0 -X\r\nY(put your text/binary here)\r\n +", "0 - +A"}));
        // "A" is 65, in eight digits 01000001. The second conversion gives the same digits, and
        // yet the removal and the insertion are both told.
        QCOMPARE(textChanges("memOutput"), QStringList({"0 - +01000001", "0 -01000001 +", "0 - +01000001"}));

        QFile file(dir.filePath(QStringLiteral("Lines.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[frmMain]\r\nfrmMain.memOutput.lines[0]=Z\r\n");
        file.close();
        const auto language = OpenLanguageFile(QStringLiteral("Lines.ini"));
        QVERIFY(language.has_value());
        ApplyLanguage({w.get()}, *language);
        // One entry with both a removed and an inserted text can only come from a single update
        // event, unlike the pair that Convert sends.
        QCOMPARE(textChanges("memOutput").last(), QStringLiteral("0 -01000001 +Z"));
        QGuiApplication::clipboard()->clear();
    }

    void aLargeChangeCarriesABoundedText()
    {
        // Ten characters over the limit: the change must still be told, in one event, with its
        // text cut to the limit. The output is empty before, so nothing is removed and the
        // position is 0.
        w->memOutput->setText(std::string(ByteMemoAccessible::MaxEventText + 10, '1'));
        const QStringList changes = textChanges("memOutput");
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().size(),
                 qsizetype(ByteMemoAccessible::MaxEventText) + 5); // "0 - +" and the text
    }

    // What a screen reader announces for the controls that have no text of their own, and the link.
    void namesAndRolesFollowTheCaptions()
    {
        const auto name = [](QWidget *widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        QCOMPARE(name(w->cbInput), QStringLiteral("Kind:"));
        QCOMPARE(name(w->cbLang), QStringLiteral("Choose language:"));
        QCOMPARE(name(w->lblnI), QStringLiteral("N. of char(s): 29"));
        QCOMPARE(name(w->Label4), QStringLiteral("N. of char(s): 0"));
        // Qt keeps the interface for as long as the widget lives, so the pointer is not deleted
        // here and is asked again after the language change.
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(w->JvHotLink1);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), w->JvHotLink1->text());
        QVERIFY(link->actionInterface());
        QVERIFY(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        QFile file(dir.filePath(QStringLiteral("Names.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The captions try the awkward forms: "&Art:" loses its access mark, "&&" stands for one
        // "&", and the space after "Sprache:" is dropped. "Zeichen: " ends in a space and "Zeichen
        // && mehr:" does not, yet each name has exactly one before the count.
        file.write("[frmMain]\r\nfrmMain.Label3.Caption=&Art:\r\nfrmMain.Label5.Caption=Sprache: \r\n"
                   "frmMain.Label1.Caption=Zeichen: \r\nfrmMain.Label2.Caption=Zeichen && mehr:\r\n"
                   "frmMain.JvHotLink1.Caption=Unsere Seite\r\n");
        file.close();
        const auto language = OpenLanguageFile(QStringLiteral("Names.ini"));
        QVERIFY(language.has_value());
        ApplyLanguage({w.get()}, *language);
        QCOMPARE(name(w->cbInput), QStringLiteral("Art:"));
        QCOMPARE(name(w->cbLang), QStringLiteral("Sprache:"));
        QCOMPARE(name(w->lblnI), QStringLiteral("Zeichen: 29"));
        QCOMPARE(name(w->Label4), QStringLiteral("Zeichen & mehr: 0"));
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("Unsere Seite"));
        w->memInput->clear();
        // The name is made from the caption and the current count, so it must follow the text as
        // well as the language.
        QCOMPARE(name(w->lblnI), QStringLiteral("Zeichen: 0"));
        // The labels stay without buddies: their access letters do nothing.
        QVERIFY(!w->Label3->buddy());
        QVERIFY(!w->Label5->buddy());
    }

private:
    QAccessible::UpdateHandler previous = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;
    // Declared last and so destroyed first: a window still open at the end goes before the dialogs
    // and the folder.
    std::unique_ptr<TfrmMain> w;
};

// The class is declared in a source file, so the output of moc has to be included after it, below.
ZERONE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
