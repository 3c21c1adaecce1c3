// Shows one line of text in a window of its own, titled "draw_row", as Qt's own text layout draws it: a
// reference for what a text area shows. The line's direction comes from its first strong character, a
// right-to-left line is aligned to the right of the area's columns, the baseline is where the area's font
// puts it. Run on the same display as the program and taken from the screen as the program is, so that
// both are drawn the same way (font settings, the window's surface).
// Usage: draw_row WIDTH HEIGHT FAMILIES PIXELS STRETCH BACKGROUND TEXT
//   FAMILIES: faces separated by commas, the area's first; STRETCH: percent; BACKGROUND: #rrggbb;
//   TEXT: in the system's encoding of a command line (UTF-8 on Linux).

#include "ReferenceLine.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTextLayout>
#include <cmath>
#include <cstdio>

namespace {

class RowWindow final : public QRasterWindow
{
public:
    QTextLayout layout;
    QPointF at;
    QColor background;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), background);
        painter.setPen(Qt::black);
        layout.draw(&painter, at);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 8) {
        std::fprintf(stderr, "usage: draw_row WIDTH HEIGHT FAMILIES PIXELS STRETCH BACKGROUND TEXT\n");
        return 2;
    }
    // The arguments as the system hands them over: on Windows `argv` holds them in the ANSI code page.
    const QStringList arguments = QCoreApplication::arguments();
    const int width = arguments[1].toInt();
    const int height = arguments[2].toInt();
    const QStringList families = arguments[3].split(QLatin1Char(','));
    QFont area;
    area.setFamilies({families.front()});
    area.setStyleHint(QFont::Monospace);
    area.setFixedPitch(true);
    area.setPixelSize(arguments[4].toInt());
    area.setStretch(arguments[5].toInt());
    QFont shaping = area;
    shaping.setFamilies(families);
    const QString text = arguments[7];

    RowWindow window;
    window.background = QColor(arguments[6]);
    window.at = layOutReferenceLine(window.layout, text, shaping, area, width);
    window.setTitle(QStringLiteral("draw_row"));
    window.resize(width, height);
    window.show();
    return app.exec();
}
