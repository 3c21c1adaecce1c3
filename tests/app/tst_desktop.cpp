// The program on a German desktop whose user chose a widget style of their own (the test runs with
// LC_ALL=de_DE.UTF-8 and QT_STYLE_OVERRIDE=windows): the system's own dialogs and menus speak German, the
// window's own texts stay those of the language files, and the user's style is kept.

#include "ByteMemo.h"
#include "Dialogs.h"
#include "FakeDialogs.h"
#include "WindowTest.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <memory>

// Opens a fresh window for each test and reads back what the desktop's settings reach: the style,
// the desktop entry and the words in dialogs and menus. init() makes the fake dialogs before the
// window, and cleanup() closes the window with them. Only saveDialogSpeaksGerman() takes the fakes
// out, to read the buttons of a real file dialog, and then puts them back.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("de_DE.UTF-8"));
        // Without Qt's own German texts the dialog and menu tests could not pass. A skip here
        // skips the whole run, the style and caption tests included.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QSKIP("Qt's German translations are not installed (Debian package qt6-translations-l10n)");
    }
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
    }
    void cleanup() { QVERIFY(closeWindow(w, dialogs)); }

    void theUsersStyleIsKept() { QCOMPARE(QApplication::style()->name(), QStringLiteral("windows")); }

    void identifiesWithItsDesktopEntry()
    {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.Zerone"));
    }

    void windowTextsStayTheBuiltInOnes() { QCOMPARE(w->convertButton()->text(), QStringLiteral("Convert")); }

    void saveDialogSpeaksGerman()
    {
        Dialogs::install(nullptr);
        QStringList buttons;
        // saveFileName() blocks in the dialog's event loop, so the timer is set beforehand: it
        // fires inside that loop, reads the buttons and rejects the dialog, which lets the call
        // return.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons())
                buttons << b->text();
            dialog->reject();
        });
        Dialogs::current().saveFileName(w.get(), {QStringLiteral("All (*)"), QString(), QString()});
        // Comes before the checks, since a failed check leaves the test at once and cleanup()
        // would then run without the fakes installed.
        Dialogs::install(dialogs.get());
        buttons.replaceInStrings(QStringLiteral("&"), QString());
        QVERIFY2(buttons.contains(QStringLiteral("Speichern")), qPrintable(buttons.join(", ")));
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(", ")));
    }

    void textAreaMenuSpeaksGerman()
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                w->inputArea()->mapToGlobal(QPoint(5, 5)));
        // sendEvent() returns only after the event is handled, so the menu already exists as a
        // child of the input area when it is looked up.
        QApplication::sendEvent(w->inputArea()->viewport(), &event);
        QMenu *menu = w->inputArea()->findChild<QMenu *>();
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        menu->close();
        // Entries are compared whole, so the access key's & counts here, unlike in the button
        // texts of the save dialog.
        QVERIFY2(texts.contains(QStringLiteral("&Rückgängig")), qPrintable(texts.join(", ")));
        QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(", ")));
    }

private:
    std::unique_ptr<FakeDialogs> dialogs;
    // Declared after the fakes, so it is destroyed before them.
    std::unique_ptr<MainWindow> w;
};

ZERONE_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
