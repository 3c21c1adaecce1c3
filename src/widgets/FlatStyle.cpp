#include "FlatStyle.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {

bool named(const QStyle *style, QLatin1String name)
{
    return style->name().compare(name, Qt::CaseInsensitive) == 0;
}

// Fusion draws a group box's frame from an image, and the first image a program reads makes Qt load its
// image format plugins: a few milliseconds of the window's first paint. This draws the same frame in code,
// pixel for pixel within a level or two: a grey outline with bevelled corners, a faint inner shade and a
// fainter fill.
class GroupFrameStyle final : public QProxyStyle
{
public:
    GroupFrameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_FrameGroupBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRect frame = option->rect.adjusted(1, titleHeight(option, widget) + 1, 0, 0);
        if (frame.width() < 8 || frame.height() < 8)
            return; // no room for its corners
        const int l = frame.left(), t = frame.top(), r = frame.right(), b = frame.bottom();
        const auto dot = [painter](QPoint at, const QColor &colour) {
            painter->fillRect(QRect(at, QSize(1, 1)), colour);
        };

        painter->fillRect(QRect(QPoint(l + 2, t + 2), QPoint(r - 2, b - 2)), QColor(0, 0, 0, 3));
        const QColor outline(117, 117, 117, 50), shade(0, 0, 0, 7);
        painter->fillRect(QRect(QPoint(l + 3, t), QPoint(r - 3, t)), outline);
        painter->fillRect(QRect(QPoint(l + 3, b), QPoint(r - 3, b)), outline);
        painter->fillRect(QRect(QPoint(l, t + 3), QPoint(l, b - 3)), outline);
        painter->fillRect(QRect(QPoint(r, t + 3), QPoint(r, b - 3)), outline);
        painter->fillRect(QRect(QPoint(l + 2, t + 1), QPoint(r - 2, t + 1)), shade);
        painter->fillRect(QRect(QPoint(l + 2, b - 1), QPoint(r - 2, b - 1)), shade);
        painter->fillRect(QRect(QPoint(l + 1, t + 2), QPoint(l + 1, b - 2)), shade);
        painter->fillRect(QRect(QPoint(r - 1, t + 2), QPoint(r - 1, b - 2)), shade);
        // Each corner: the outline bends in through the two pixels beside the corner's own, which is nearly
        // clear.
        for (const QPoint corner : {QPoint(l, t), QPoint(r, t), QPoint(l, b), QPoint(r, b)}) {
            const int dx = corner.x() == l ? 1 : -1, dy = corner.y() == t ? 1 : -1;
            dot(corner, QColor(40, 40, 40, 12));
            for (const QPoint side : {QPoint(dx, 0), QPoint(0, dy)}) {
                dot(corner + side, QColor(94, 94, 94, 54));
                dot(corner + 2 * side, QColor(108, 108, 108, 52));
            }
            dot(corner + QPoint(dx, dy), QColor(90, 90, 90, 31));
        }
    }

private:
    // How far below the top of the rectangle Fusion hands over its frame begins. Qt 6.8's Fusion hands over
    // the frame's own rectangle, already below the title; before, it handed over the whole box and the frame
    // began below the title, as high as the title's line.
    int titleHeight(const QStyleOption *option, const QWidget *widget) const
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        Q_UNUSED(option);
        Q_UNUSED(widget);
        return 0;
#else
        constexpr int TitleGap = 3;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        if (box && !box->isCheckable() && box->title().isEmpty())
            return TitleGap;
        return std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                        option->fontMetrics.height()) +
               TitleGap;
#endif
    }
};

// One for the program's life, owned by the application: widgets do not own the style they are given.
QStyle *groupFrameStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new GroupFrameStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

FlatStyle::FlatStyle(QObject *parent) : QObject(parent)
{
    // A style the user chose (QT_STYLE_OVERRIDE) or the desktop's platform theme chose stays. Qt falls back
    // to its bare "Windows" style only when nobody chose; then the flat look is Fusion.
    if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        return;
    if (named(QApplication::style(), QLatin1String("windows")))
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    if (named(QApplication::style(), QLatin1String("fusion")))
        if (auto *window = qobject_cast<QWidget *>(parent))
            for (QGroupBox *box : window->findChildren<QGroupBox *>())
                box->setStyle(groupFrameStyle());
}

namespace {

// Holds a style's pulse animation of the button it watches at the frame it has: the style keeps and paints a
// held animation and starts no other while it exists; short state transitions (hover, press) run as before.
class PulseHolder final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleAnimationUpdate)
            for (QAbstractAnimation *animation :
                 watched->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly))
                if (animation->inherits("QWindowsVistaPulse") &&
                    animation->state() == QAbstractAnimation::Running)
                    animation->pause();
        return false;
    }
};

} // namespace

void FlatStyle::makeStillDefault(QPushButton *button)
{
    button->setDefault(true);
    button->installEventFilter(new PulseHolder(button));
}
