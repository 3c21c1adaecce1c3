/*
 * Creates the application object before its window, then runs the event loop.
 */
#include "ZeroneApplication.h"
#include "frmMainUnit.h"

int main(int argc, char **argv)
{
    ZeroneApplication app(argc, argv);
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
