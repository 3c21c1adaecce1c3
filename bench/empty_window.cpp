// A Qt program that shows one empty window of the main window's size: what start-up is measured against.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(548, 318);
    window.move(192, 107);
    window.show();
    return app.exec();
}
