#include "TiedLabels.h"

#include "Captions.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr const char *LabelledBy = "zeroneLabelledBy";     // on a control: the QLabel that names it
constexpr const char *LabelFor = "zeroneLabelFor";         // on a label: the control it names
constexpr const char *LabelChanged = "zeroneLabelChanged"; // on a control: renamed while it had the focus

QWidget *tied(const QObject *object, const char *property)
{
    return object ? object->property(property).value<QPointer<QWidget>>().data() : nullptr;
}

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

// Drops the accessible interface made for `widget` (and for a list's item view, once the list has one, whose
// parent it is), so that the next one asked for is made anew, with an id of its own: screen readers take it
// for an object they have not seen.
void renewInterface(QWidget *widget)
{
    std::vector<QWidget *> renewed{widget};
    if (auto *list = qobject_cast<QComboBox *>(widget))
        if (auto *items = list->findChild<QAbstractItemView *>())
            renewed.push_back(items);
    for (QWidget *w : renewed)
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(w))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// On Linux a list's accessible name is its current item and its label comes through the relation, as Qt and
// GTK both have it; elsewhere the name is the label's text, as Qt has it there.
#ifdef Q_OS_UNIX
constexpr bool NamedByCurrentItem = true;
#else
constexpr bool NamedByCurrentItem = false;
#endif

// The base class's relations without its guesses at labels (Qt names a control inside a group box by the
// box's title too, which would make "Input text / binary: Kind:" of the Kind list), plus the tied label.
Relations withTiedLabel(Relations relations, const QObject *control, QAccessible::Relation match)
{
    relations.removeIf([](const auto &relation) { return relation.second == QAccessible::Label; });
    if (match & QAccessible::Label)
        if (QAccessibleInterface *label = QAccessible::queryAccessibleInterface(tied(control, LabelledBy)))
            relations.prepend({label, QAccessible::Label});
    return relations;
}

// Qt 6.5 on lets a list offer its selection, the current item, as Qt's own combo box interface does: a screen
// reader says which item of how many it is ("1 of 2").
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#define ZERONE_LIST_SELECTION 1
#endif

// Qt's own combo box interface for a list without an edit field, as Qt 6 has it, with the tie to the label
// and the current item as read-only text: a screen reader on Linux takes a list's value from its text when
// it cannot ask for the selected item (Qt 6.4's bridge offers no selection interface).
#ifdef ZERONE_LIST_SELECTION
class ListAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleSelectionInterface
#else
class ListAccessible : public QAccessibleWidget, public QAccessibleTextInterface
#endif
{
public:
    explicit ListAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
#ifdef ZERONE_LIST_SELECTION
        if (type == QAccessible::SelectionInterface)
            return static_cast<QAccessibleSelectionInterface *>(this);
#endif
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        QString text;
        if (t == QAccessible::Value || (t == QAccessible::Name && NamedByCurrentItem)) {
            text = list()->currentText();
        } else if (t == QAccessible::Name) {
            if (const QLabel *label = tiedLabel(list()))
                text = labelShownText(label);
        } else if (t == QAccessible::Accelerator && !NamedByCurrentItem) {
            // Down, as Qt's own combo box gives it. Not on Linux: the bridge gives it as the key binding
            // of the list's action, which a screen reader takes for a mnemonic ("n", Down's last letter).
            text = QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        }
        return text.isEmpty() ? QAccessibleWidget::text(t) : text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = list()->view()->isVisible();
        return s;
    }
    Relations relations(QAccessible::Relation match) const override
    {
        return withTiedLabel(QAccessibleWidget::relations(match), list(), match);
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The current item as text, read-only, without a caret or a selection of its own.
    QString text(int startOffset, int endOffset) const override
    {
        const QString item = list()->currentText();
        const qsizetype from = std::clamp<qsizetype>(startOffset, 0, item.size());
        const qsizetype to =
            endOffset < 0 ? item.size() : std::clamp<qsizetype>(endOffset, from, item.size());
        return item.mid(from, to - from);
    }
    int characterCount() const override { return int(list()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

#ifdef ZERONE_LIST_SELECTION
    // The selection: the current item, as the item list's child; choosing another makes it current.
    int selectedItemCount() const override { return currentItem() ? 1 : 0; }
    QList<QAccessibleInterface *> selectedItems() const override
    {
        if (QAccessibleInterface *item = currentItem())
            return {item};
        return {};
    }
    bool select(QAccessibleInterface *item) override
    {
        const int row = rowOf(item);
        if (row < 0)
            return false;
        list()->setCurrentIndex(row);
        return true;
    }
    bool unselect(QAccessibleInterface *) override { return false; }
    bool selectAll() override { return false; }
    bool clear() override { return false; }
#endif

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
#ifdef ZERONE_LIST_SELECTION
    QAccessibleInterface *items() const { return QAccessible::queryAccessibleInterface(list()->view()); }
    QAccessibleInterface *currentItem() const
    {
        QAccessibleInterface *view = items();
        const int row = list()->currentIndex();
        return view && row >= 0 && row < view->childCount() ? view->child(row) : nullptr;
    }
    int rowOf(const QAccessibleInterface *item) const
    {
        QAccessibleInterface *view = items();
        const int row = view && item ? view->indexOfChild(item) : -1;
        return row < list()->count() ? row : -1;
    }
#endif
};

// Qt's own label interface, with the ties: "label for" its control, or "labelled by" its caption.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return labelShownText(static_cast<const QLabel *>(widget()));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    Relations relations(QAccessible::Relation match) const override
    {
        Relations relations = withTiedLabel(QAccessibleWidget::relations(match), widget(), match);
        if (match & QAccessible::Labelled)
            if (QAccessibleInterface *control =
                    QAccessible::queryAccessibleInterface(tied(widget(), LabelFor)))
                relations.append({control, QAccessible::Labelled});
        return relations;
    }
};

} // namespace

QAccessibleInterface *labelledAccessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || !(tied(object, LabelledBy) || tied(object, LabelFor)))
        return nullptr;
    if (className == QLatin1String("QComboBox"))
        return new ListAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String("QLabel"))
        return new LabelAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

namespace {

// What a screen reader hears of a list beyond what Qt tells it. A change of the current item made with the
// list closed (arrow keys, a typed letter): the item takes the screen reader's focus, as a GTK list's item
// does. Opening the list: Qt gives the focus to the current item and then to the item view, so the screen
// reader says the list (Orca 43); but its focus may be on that item already (left there by a change made
// with the list closed), and a screen reader that takes a list's focus for its selected item's (Orca 48)
// then hears nothing new. So the focus is handed back to the list's box and, a moment later (of focus
// events that come together a screen reader takes only the last), into the open list, to its current item.
// Closing it: the focus is back on the list but Qt says nothing (the window's focus widget never changed),
// and the screen reader would go on reading the closed list's item, so the list's focus is said again.
class ListAnnouncer : public QObject
{
    static constexpr std::chrono::milliseconds ItemAfterList{250};

public:
    explicit ListAnnouncer(QComboBox *list) : QObject(list), m_list(list)
    {
        // The list's popup is made when it first opens (asking for the list's view makes it, which costs
        // start-up); it is watched from then on.
        list->installEventFilter(this);
        connect(list, &QComboBox::currentIndexChanged, this, &ListAnnouncer::itemChanged);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_list && event->type() == QEvent::ChildPolished) {
            // The popup, a window holding the list's view, is polished before it is first shown.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow() &&
                child->findChild<QAbstractItemView *>())
                child->installEventFilter(this);
            return false;
        }
        if (!QAccessible::isActive())
            return false;
        if (watched == m_list) {
            if (event->type() == QEvent::FocusOut && m_list->property(LabelChanged).toBool()) {
                m_list->setProperty(LabelChanged, QVariant());
                renewInterface(m_list);
            }
            return false;
        }
        if (event->type() == QEvent::Show) {
            QMetaObject::invokeMethod(this, &ListAnnouncer::focusBox, Qt::QueuedConnection);
            QTimer::singleShot(ItemAfterList, this, &ListAnnouncer::focusCurrentItem);
        } else if (event->type() == QEvent::Hide) {
            QMetaObject::invokeMethod(this, &ListAnnouncer::focusList, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void itemChanged(int index)
    {
        if (!QAccessible::isActive() || index < 0 || m_list->view()->isVisible() || !m_list->hasFocus())
            return;
        QAccessibleEvent event(m_list->view(), QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
    void focusCurrentItem()
    {
        const QModelIndex current = m_list->view()->currentIndex();
        if (!m_list->view()->isVisible() || !current.isValid())
            return;
        QAccessibleEvent event(m_list->view(), QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    void focusBox()
    {
        if (!m_list->view()->isVisible())
            return;
        QAccessibleEvent event(m_list, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
    void focusList()
    {
        if (!m_list->hasFocus() || m_list->view()->isVisible())
            return;
        QAccessibleEvent event(m_list, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }

    QComboBox *m_list;
};

} // namespace

void tieLabel(QLabel *label, QWidget *control)
{
    if (auto *list = qobject_cast<QComboBox *>(control))
        new ListAnnouncer(list);
    label->setProperty(LabelFor, QVariant::fromValue(QPointer<QWidget>(control)));
    control->setProperty(LabelledBy, QVariant::fromValue(QPointer<QWidget>(label)));
    // An interface made before the tie (a label sends an event when its text is set) is not ours: let the
    // factory make it again.
    for (QWidget *widget : {static_cast<QWidget *>(label), control}) {
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
        if (made && !dynamic_cast<ListAccessible *>(made) && !dynamic_cast<LabelAccessible *>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

QLabel *tiedLabel(const QWidget *control)
{
    return qobject_cast<QLabel *>(tied(control, LabelledBy));
}

void tiedLabelChanged(QLabel *label)
{
    QWidget *control = tied(label, LabelFor);
    if (!control || !QAccessible::isActive())
        return;
    if (control->hasFocus())
        control->setProperty(LabelChanged, true); // made anew when it loses the focus
    else
        renewInterface(control);
}
