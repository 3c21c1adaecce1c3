#include "MainWindow.h"
#include "ZeroneApplication.h"

int main(int argc, char **argv)
{
    ZeroneApplication app(argc, argv);
    MainWindow frmMain;
    frmMain.show();
    return app.exec();
}
