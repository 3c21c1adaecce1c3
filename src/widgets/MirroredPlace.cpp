/*
 * Converts between left-to-right places and the x a control really has. Both placeAt overloads
 * store the unmirrored left in a dynamic property of the control. The resize filter works out x
 * from that property again, and placedLeft prefers it to the actual position.
 */
#include "MirroredPlace.h"

#include <QEvent>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char *LeftProperty = "placedLeft";

bool mirrored(const QWidget *control)
{
    // A control without a parent counts as unmirrored, so callers test this before mirroredX,
    // which dereferences the parent.
    return control->parentWidget() && control->parentWidget()->isRightToLeft();
}

int mirroredX(const QWidget *control, int left, int width)
{
    // In a parent 400 wide, left 10 and width 80 give 310; feeding 310 back gives 10, so
    // placedLeft can use it too.
    return control->parentWidget()->width() - left - width;
}

// Keeps a mirrored control's right edge where its place puts it when its size changes (adjustSize() keeps
// the left edge).
class PlaceKeeper final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *control = static_cast<QWidget *>(watched);
            const QVariant left = control->property(LeftProperty);
            if (left.isValid() && mirrored(control)) {
                const int x = mirroredX(control, left.toInt(), control->width());
                if (x != control->x())
                    control->move(x, control->y());
            }
        }
        return false;
    }
};

} // namespace

void placeAt(QWidget *control, const QRect &place)
{
    control->setProperty(LeftProperty, place.left());
    const int x = mirrored(control) ? mirroredX(control, place.left(), place.width()) : place.left();
    control->setGeometry(x, place.top(), place.width(), place.height());
}

void placeAt(QWidget *control, QPoint topLeft)
{
    // Read before the property is written; afterwards it would be false and no filter would be
    // installed.
    const bool first = !control->property(LeftProperty).isValid();
    control->setProperty(LeftProperty, topLeft.x());
    if (first && mirrored(control))
        control->installEventFilter(new PlaceKeeper(control));
    control->move(mirrored(control) ? mirroredX(control, topLeft.x(), control->width()) : topLeft.x(),
                  topLeft.y());
}

int placedLeft(const QWidget *control)
{
    const QVariant left = control->property(LeftProperty);
    if (left.isValid())
        return left.toInt();
    return mirrored(control) ? mirroredX(control, control->x(), control->width()) : control->x();
}

int placedInnerRight(const QWidget *parent)
{
    const QRect inner = parent->contentsRect();
    // QRect's right edge is inclusive, hence the 1: width 400 and inner left 5 give 394.
    return parent->isRightToLeft() ? parent->width() - 1 - inner.left() : inner.right();
}
