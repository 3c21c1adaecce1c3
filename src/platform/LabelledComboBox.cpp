/*
 * Gives chosen combo boxes their own accessibility interface. AnnounceByAccessibleName() registers
 * a factory once and marks the list with a dynamic property; the factory then answers for marked
 * lists and leaves the others to Qt's own interface.
 */
#include "LabelledComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

constexpr const char *Marked = "zeroneAnnouncedByName";

class LabelledComboAccessible : public QAccessibleWidget
{
public:
    explicit LabelledComboAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // A list without an accessible name falls back to its current text, so it is not announced
        // nameless.
        if (t == QAccessible::Name)
            return list()->accessibleName().isEmpty() ? list()->currentText() : list()->accessibleName();
        if (t == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = list()->view() && list()->view()->isVisible();
        // Expanded and collapsed are kept opposite, so a screen reader gets one clear answer.
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction())
            list()->showPopup();
    }

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QComboBox") && object && object->property(Marked).toBool())
        return new LabelledComboAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void AnnounceByAccessibleName(QComboBox *list)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    // Qt caches an object's interface once it is created, so the mark has to be set before the
    // list is first queried.
    list->setProperty(Marked, true);
}
