#include "ZeroneApplication.h"

#include "Dialogs.h"

#include <exception>

ZeroneApplication::ZeroneApplication(int &argc, char **argv) : QApplication(argc, argv)
{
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
