/*
 * Wraps an AssignedToChip and supplies the root category id that the chip needs but a task does
 * not carry. setTodo() passes the user id on at once and starts an asynchronous database lookup
 * only when the category differs from the last one looked up. Each lookup has a number, and an
 * answer is applied only while its number is the latest.
 */
#include "ui/toolkit/AssignedToChipFromTodo.h"

#include "core/base/LogUtil.h"
#include "core/db/CategoryDao.h"

#include <QHBoxLayout>
#include <QPointer>

#include <exception>

namespace tarnwick {

namespace {
QCoro::Task<void> resolveRoot(QPointer<AssignedToChipFromTodo> view, QString categoryId, quint64 lookup,
    std::function<void(quint64, const QString &)> apply)
{
    QString root;
    try {
        root = co_await CategoryDao::instance().getRootCategoryIndexId(categoryId);
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("finding a task's root category failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // The widget may have been destroyed during the wait; the QPointer is null then and the answer
    // is dropped.
    if (view) {
        apply(lookup, root);
    }
}
} // namespace

AssignedToChipFromTodo::AssignedToChipFromTodo(const Todo &todo, AssignedToChipSize size, QWidget *parent)
    : QWidget(parent)
    , m_todo(todo)
    , m_size(size)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_chip = new AssignedToChip(QString(), todo.assignedToUserId, size, true, this);
    row->addWidget(m_chip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTodo(todo);
}

void AssignedToChipFromTodo::setTodo(const Todo &todo)
{
    m_todo = todo;
    m_chip->setUserId(todo.assignedToUserId);
    setVisible(todo.assignedToUserId >= 1);
    if (todo.assignedToUserId >= 1 && todo.categoryIndexId != m_lookedUpFor) {
        lookUpRoot();
    }
}

void AssignedToChipFromTodo::lookUpRoot()
{
    // Noted before the answer arrives, so further setTodo() calls for the same category do not
    // start a second lookup.
    m_lookedUpFor = m_todo.categoryIndexId;
    // If lookup 1 for an old category answers after lookup 2 has started, 1 no longer equals
    // m_lookup and its root is ignored.
    const quint64 lookup = ++m_lookup;
    QPointer<AssignedToChipFromTodo> self(this);
    resolveRoot(self, m_lookedUpFor, lookup, [self](quint64 which, const QString &root) {
        // Only the answer for the task's current category counts.
        if (!self || which != self->m_lookup) {
            return;
        }
        self->m_rootId = root;
        self->m_chip->setRootCategoryId(root);
    });
}

} // namespace tarnwick
