#include "ZeroneApplication.h"

#include "ByteMemoAccessible.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "HotLink.h"
#include "TiedLabels.h"

#include <QAccessible>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>
#include <new>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The system's 8-bit character set. On Windows it is the ANSI code page; when that is UTF-8 (which Windows 10
// and later can set for every program), the user's locale still names its traditional one. Elsewhere the
// locale's name alone decides: Qt falls back to C.UTF-8 quietly when a locale is not installed, and the set
// must not depend on that.
CodePage::Set systemSet()
{
#ifdef Q_OS_WIN
    unsigned codePage = GetACP();
    if (codePage == CP_UTF8) {
        DWORD localeCodePage = 0;
        if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                            reinterpret_cast<LPWSTR>(&localeCodePage),
                            sizeof localeCodePage / sizeof(WCHAR)) > 0)
            codePage = localeCodePage;
    }
    return CodePage::setForCodePage(codePage);
#else
    return CodePage::setForLocale(CodePage::localeFromEnvironment());
#endif
}

} // namespace

ZeroneApplication::ZeroneApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    CodePage::select(systemSet());
    // What screen readers see of the program's own widgets, ready before the first widget exists.
    QAccessible::installFactory(ByteMemoAccessible::factory);
    QAccessible::installFactory(HotLink::accessibleFactory);
    QAccessible::installFactory(labelledAccessibleFactory);
    setApplicationName(QString::fromLatin1(Dialogs::Title));
    setDesktopFileName(QStringLiteral("org.example.Zerone")); // Wayland matches the window to its menu entry
    // The system's own dialogs and menus in the system's language, as Qt translates them (a translation into
    // a language written right to left turns the window so); the window's own texts come only from the
    // language files. The Windows program brings Qt's translations in a folder beside it.
    auto *qt = new QTranslator(this);
    for (const QString &folder : {applicationDirPath() + QStringLiteral("/translations"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)})
        if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            installTranslator(qt);
            break;
        }
}

QString ZeroneApplication::errorText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

bool ZeroneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        reportFailure(activeWindow(), failure);
    }
    return false;
}

void ZeroneApplication::reportFailure(QWidget *parent, const std::exception &failure)
{
    const auto *outOfMemory = dynamic_cast<const std::bad_alloc *>(&failure);
    Dialogs::current().errorBox(
        parent, errorText(outOfMemory ? QStringLiteral("Out of memory") : QString::fromUtf8(failure.what())));
}
