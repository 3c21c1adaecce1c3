#pragma once
// The application object. Its event delivery is the general error handler: a failure that escapes an event
// handler is shown in the error box and the program goes on.

#include <QApplication>
#include <exception>

class ZeroneApplication : public QApplication
{
    Q_OBJECT
public:
    ZeroneApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The error box's text: the message, with "." added when it is not empty and its last character's
    // code is greater than that of ".".
    static QString errorText(const QString &message);
    // Shows `failure` in the error box over `parent`; the program goes on. What every handler and the
    // general error handler report through.
    static void reportFailure(QWidget *parent, const std::exception &failure);
};
