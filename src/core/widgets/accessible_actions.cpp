/*
 * Gives card lists and opted-in buttons their own accessible interfaces, so that an action asked
 * for by a screen reader takes the same path as a click or tap. factory() picks the interface for
 * an object: a list always gets one, a button only when it carries the property that
 * exposeClickActions() sets. The list interface creates row interfaces on demand, registers them
 * with Qt and keeps their ids until it is destroyed itself. A row stores only the view and a row
 * number, and reads the model afresh on each call.
 */
#include "core/widgets/accessible_actions.h"

#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace
{

// The mark that joins exposeClickActions() to factory(); a button without it is left to Qt's own
// interface.
constexpr const char *kClickProperty = "brantelClickActions";

// Sends both press and toggle through click(), which changes a checkable button's state and also
// emits clicked(). The rest falls back to QAccessibleWidget.
class ClickButtonAccessible : public QAccessibleWidget
{
public:
    explicit ClickButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = button()->accessibleName();
            // An explicit accessible name wins. Otherwise the label is used without its mnemonic
            // marks, so "&Neu" is read as "Neu".
            return name.isEmpty() ? button()->text().remove(u'&') : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        if (button()->isDown())
            s.pressed = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled()) {
            names << pressAction();
            if (button()->isCheckable())
                names << toggleAction();
        }
        // A disabled button offers neither press nor toggle; what the base class lists is added in
        // both cases.
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (!button()->isEnabled())
            return;
        if (action == pressAction() || action == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// One card: its title and lines, "Press" (what a click does) and the card's trailing action.
class CardRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CardRowAccessible(CardListView *view, int row) : m_view(view), m_row(row) {}

    // A row interface can outlive its card, because the list keeps it when the model shrinks. With
    // rows 0 to 4 created and three cards left, rows 3 and 4 are invalid, and they become valid
    // again once the model grows. The other methods that read the card test this first.
    bool isValid() const override { return m_view && m_row < m_view->cardModel()->rowCount(); }
    // A card has no QObject of its own, which is why the list registers its interface by id
    // instead of having Qt find it through an object.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = m_view->cardModel()->index(m_row);
        switch (t) {
        case QAccessible::Name:
            return index.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_view->visualRect(m_view->cardModel()->index(m_row));
        // visualRect() is in viewport coordinates while accessibility clients expect screen
        // coordinates, so the corner is mapped and the size kept.
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // Focused needs the keyboard focus in the view as well; active marks the current card even
        // while the focus is elsewhere.
        s.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        s.active = m_view->currentIndex().row() == m_row;
        if (!m_view->isEnabled())
            s.disabled = true;
        const QRect shown = m_view->visualRect(m_view->cardModel()->index(m_row));
        // The card is offscreen only when no part of it meets the viewport; one that is half
        // scrolled out still counts as shown.
        s.offscreen = !m_view->viewport()->rect().intersects(shown);
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: with two base classes the action part
        // lies at a different address than the object itself.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid() || !m_view->isEnabled())
            return {};
        QStringList names{pressAction(), setFocusAction()};
        // The trailing action's label doubles as its action name, so doAction() and
        // keyBindingsForAction() compare against the same text from the model.
        const QString trailing = m_view->cardModel()->card(m_row).trailingAction;
        if (!trailing.isEmpty())
            names << trailing;
        return names;
    }

    QString localizedActionDescription(const QString &action) const override
    {
        if (action == pressAction())
            return QStringLiteral("Öffnen");
        return QAccessibleActionInterface::localizedActionDescription(action);
    }

    void doAction(const QString &action) override
    {
        // Checked again here, since the card may have gone or the view been disabled after the
        // client read the action names.
        if (!isValid() || !m_view->isEnabled())
            return;
        if (action == pressAction()) {
            m_view->tapRow(m_row);
        } else if (action == setFocusAction()) {
            // The row becomes current before the view takes the focus, so the focus arrives on
            // this card and not on the one that was current before.
            m_view->setCurrentIndex(m_view->cardModel()->index(m_row));
            m_view->setFocus(Qt::OtherFocusReason);
        } else if (!action.isEmpty() && action == m_view->cardModel()->card(m_row).trailingAction) {
            m_view->triggerTrailingAction(m_row);
        }
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return {QStringLiteral("Return")};
        if (isValid() && !action.isEmpty() && action == m_view->cardModel()->card(m_row).trailingAction)
            return {QStringLiteral("Delete")};
        return {};
    }

private:
    // Becomes null when the view is destroyed, which turns the row invalid instead of leaving a
    // dangling pointer.
    QPointer<CardListView> m_view;
    int m_row;
};

// The list: one child per card, in order (the view's focus events name the row as the child).
class CardListAccessible : public QAccessibleWidget
{
public:
    explicit CardListAccessible(CardListView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~CardListAccessible() override
    {
        // The rows were registered by hand and belong to no QObject, so Qt does not remove them
        // along with the view. Deleting by id also destroys the interface.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    CardListView *view() const { return static_cast<CardListView *>(widget()); }

    int childCount() const override { return view()->cardModel()->rowCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The same interface is handed out for a row each time, so its id stays stable for clients
        // that remember it.
        if (const auto found = m_rows.constFind(index); found != m_rows.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *row = new CardRowAccessible(view(), index);
        // Registration passes ownership to Qt's registry; only the id is kept here.
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    // Row number to registered id. Mutable because child() is const in Qt's interface yet creates
    // rows on first request.
    mutable QHash<int, QAccessible::Id> m_rows;
};

// The class name is ignored and the object itself is tested. Returning null lets Qt go on to its
// other factories and its built-in interfaces.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<CardListView *>(object))
        return new CardListAccessible(view);
    if (auto *button = qobject_cast<QAbstractButton *>(object);
        button && button->property(kClickProperty).toBool())
        return new ClickButtonAccessible(button);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    // The static initialiser runs once per process, so repeated calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void exposeClickActions(QAbstractButton *button)
{
    installAccessibleInterfaces();
    // Set this before the button's interface is first requested: Qt caches the interface per
    // object, and the factory reads the mark only when it creates one.
    button->setProperty(kClickProperty, true);
}
