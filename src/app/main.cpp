#include "MainWindow.h"
#include "ZeroneApplication.h"

int main(int argc, char **argv)
{
    ZeroneApplication app(argc, argv);
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
