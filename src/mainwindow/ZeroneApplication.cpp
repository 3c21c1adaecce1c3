#include "ZeroneApplication.h"

#include "CodePage.h"
#include "Dialogs.h"

#include <exception>

ZeroneApplication::ZeroneApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The system's 8-bit code page, from the locale's name alone: Qt falls back to C.UTF-8 quietly when a
    // locale is not installed, and the set must not depend on that.
    CodePage::select(CodePage::setForLocale(CodePage::localeFromEnvironment()));
    setApplicationName(QString::fromLatin1(Dialogs::Title));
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
        Dialogs::current().errorBox(activeWindow(), errorText(QString::fromUtf8(failure.what())));
    }
    return false;
}
