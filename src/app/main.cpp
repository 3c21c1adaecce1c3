#include "MainWindow.h"
#include "ZeroneApplication.h"

#ifdef ZERONE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#include <thread>
#endif
#ifdef ZERONE_SESSION_BUS
#include <QDBusConnection>
#include <thread>
#endif

int main(int argc, char **argv)
{
#ifdef ZERONE_FONTCONFIG
    // Reading the system's font configuration takes several milliseconds, and the window's first caption
    // waits for it: it is read on a thread of its own while Qt connects to the display (Qt's own reading
    // then finds it done).
    std::thread fontConfiguration([] { FcInit(); });
#endif
    ZeroneApplication app(argc, argv);
#ifdef ZERONE_FONTCONFIG
    fontConfiguration.join();
#endif
#ifdef ZERONE_SESSION_BUS
    // Screen readers reach the window through the session bus. Qt connects to it when the window sets its
    // first caption, and waits until it is connected; the connection is made here on a thread of its own
    // while the window loads its fonts, and Qt's own request then finds it made.
    std::thread sessionBus([] { QDBusConnection::sessionBus(); });
#endif
    MainWindow frmMain;
    frmMain.show();
#ifdef ZERONE_SESSION_BUS
    sessionBus.join();
#endif
    return app.exec();
}
