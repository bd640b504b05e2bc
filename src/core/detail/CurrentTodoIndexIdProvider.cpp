/*
 * Keeps the trail of opened items and publishes the id of the last one as the notifier's value.
 * Each operation changes m_history first and calls set() last, so a watcher woken by the new id
 * already finds the matching history.
 */
#include "core/detail/CurrentTodoIndexIdProvider.h"

namespace tarnwick {

namespace {

CoreDataType kindOf(qint64 stored)
{
    switch (stored) {
    case static_cast<qint64>(CoreDataType::memo):
        return CoreDataType::memo;
    case static_cast<qint64>(CoreDataType::note):
        return CoreDataType::note;
    default:
        // Anything else is shown by the task page, as the detail pages choose.
        return CoreDataType::todo;
    }
}

} // namespace

CurrentTodoIndexIdProvider::CurrentTodoIndexIdProvider(CurrentDetailTypeNotifier &kind)
    : Notifier<QString>(QString())
    , m_kind(kind)
{
}

void CurrentTodoIndexIdProvider::setCurrentTodoIndexId(const QString &id)
{
    const CoreDataType kind = kindOf(m_kind.value());
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        if (m_history.at(i).todoIndexId == id) {
            at = i;
            break;
        }
    }
    // With the history A, B, C, opening B again leaves A, B, and a step back then leads to A
    // instead of C.
    if (at >= 0) {
        m_history.resize(at + 1);
        m_history.last().kind = kind;
    } else {
        m_history.append({id, kind});
    }
    set(id);
}

void CurrentTodoIndexIdProvider::pop()
{
    if (m_history.size() >= 2) {
        // The entry below becomes the open item, which is why at least two entries are needed
        // here.
        m_history.removeLast();
        const DetailHistoryEntry &top = m_history.last();
        m_kind.set(static_cast<qint64>(top.kind));
        set(top.todoIndexId);
        return;
    }
    // The kind is left as it is when nothing stays open: no page shows an item.
    m_history.clear();
    set(QString());
}

void CurrentTodoIndexIdProvider::clear()
{
    m_history.clear();
    set(QString());
}

void CurrentTodoIndexIdProvider::followIds(const QHash<QString, QString> &newIdOf)
{
    // An id missing from the map stays as it is. Each id is looked up once, so chains in the map
    // are not followed.
    for (DetailHistoryEntry &entry : m_history) {
        entry.todoIndexId = newIdOf.value(entry.todoIndexId, entry.todoIndexId);
    }
    set(newIdOf.value(value(), value()));
}

QStringList CurrentTodoIndexIdProvider::historyIds() const
{
    QStringList ids;
    ids.reserve(m_history.size());
    for (const DetailHistoryEntry &e : m_history) {
        ids.append(e.todoIndexId);
    }
    return ids;
}

} // namespace tarnwick
