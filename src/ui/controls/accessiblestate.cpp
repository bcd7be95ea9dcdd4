#include "accessiblestate.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>

namespace {

// Qt's interface of an item, and the state it leaves out. Everything else is Qt's: the
// interface casts (actions, value, text) reach Qt's interface itself.
class ItemWithEnabledState final : public QObject, public QAccessibleInterface
{
public:
    ItemWithEnabledState(QQuickItem *item, QAccessibleInterface *qt) : m_item(item), m_qt(qt), m_qtId(QAccessible::uniqueId(qt))
    {
        // A screen reader keeps what it was told: it hears of each change.
        QObject::connect(item, &QQuickItem::enabledChanged, this, [this] {
            if (!m_item)
                return;
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(m_item.data(), changed);
            QAccessible::updateAccessibility(&event);
        });
    }
    // Qt's interface was put in Qt's cache under its own id; it goes with this one.
    ~ItemWithEnabledState() override { QAccessible::deleteAccessibleInterface(m_qtId); }

    bool isValid() const override { return m_item && m_qt->isValid(); }
    QObject *object() const override { return m_qt->object(); }
    QWindow *window() const override { return m_qt->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_qt->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_qt->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_qt->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_qt->parent(); }
    QAccessibleInterface *child(int index) const override { return m_qt->child(index); }
    int childCount() const override { return m_qt->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_qt->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_qt->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_qt->setText(t, text); }
    QRect rect() const override { return m_qt->rect(); }
    QAccessible::Role role() const override { return m_qt->role(); }
    QAccessible::State state() const override
    {
        QAccessible::State state = m_qt->state();
        if (m_item && !m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
    QColor foregroundColor() const override { return m_qt->foregroundColor(); }
    QColor backgroundColor() const override { return m_qt->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_qt->interface_cast(type); }
    void virtual_hook(int id, void *data) override { m_qt->virtual_hook(id, data); }

private:
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_qt;
    QAccessible::Id m_qtId;
};

// Set while Qt's own factories make the interface to be wrapped.
thread_local bool makingQtInterface = false;

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || makingQtInterface)
        return nullptr;
    makingQtInterface = true;
    QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(item);
    makingQtInterface = false;
    if (!qt)
        return nullptr; // an item Qt keeps out of the tree
    return new ItemWithEnabledState(item, qt);
}

} // namespace

void AccessibleState::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&factory);
}
