// A plain Qt 6 program that copies the text of a file (UTF-8) and ends after a while, handing the clipboard
// to the desktop's clipboard manager at exit as every Qt program does. The clipboard managers' test compares
// what survives of its copy with what survives of Zerone's.
// Usage: qt_copy FILE MILLISECONDS
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
    QTimer::singleShot(std::atoi(argv[2]), &app, &QCoreApplication::quit);
    return app.exec();
}
