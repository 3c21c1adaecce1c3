#include "MainWindow.h"
#include "ZeroneApplication.h"

#ifdef ZERONE_FONTCONFIG
#include <fontconfig/fontconfig.h>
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
    MainWindow frmMain;
    frmMain.show();
    return app.exec();
}
