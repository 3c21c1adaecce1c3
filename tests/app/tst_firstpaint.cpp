// The window's first paint reads no image. The first image a program reads makes Qt load its image format
// plugins, which would cost every start a few milliseconds before the window shows; the window's icon is read
// once its content is on the screen. Run in a process of its own: nothing else may have read an image first.

#include "MainWindow.h"
#include "ProgramFolder.h"
#include "WindowTest.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether any of Qt's image format plugins is loaded into this process.
bool imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestFirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void firstPaintReadsNoImage()
    {
#ifndef Q_OS_LINUX
        QSKIP("reads the process's memory map, which Linux shows");
#endif
        QTemporaryDir dir;
        ProgramFolder::setOverride(dir.path());
        QVERIFY(!imagePluginsLoaded());
        MainWindow window;
        // The Close button is made after both group boxes, and painted after them.
        bool loadedBeforeClose = true;
        PaintCount closePainted(window.closeButton(), [&] { loadedBeforeClose = imagePluginsLoaded(); });
        window.show();
        QTRY_VERIFY(closePainted.count > 0);
        QVERIFY2(!loadedBeforeClose, "an image was read before the window's content was painted");
        // The icon, read after the first paint, does load them: the check sees what it looks for.
        QTRY_VERIFY(!window.windowIcon().isNull());
        QVERIFY(imagePluginsLoaded());
        ProgramFolder::setOverride({});
    }
};

ZERONE_TEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
