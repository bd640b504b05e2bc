/*
 * Maps each table to a Qt signal and uses that one mapping for both sending and subscribing, so
 * the two ends cannot drift apart. notify emits at once, while subscribe makes queued connections,
 * so a listener's function runs later, in the event loop of its context's thread.
 */
#include "core/db/ChangeHub.h"

namespace tarnwick {

namespace {
using Signal = void (ChangeHub::*)();

Signal signalOf(ChangeHub::Table table)
{
    switch (table) {
    case ChangeHub::Table::Todo:
        return &ChangeHub::coreDataChanged;
    case ChangeHub::Table::Category:
        return &ChangeHub::categoryChanged;
    case ChangeHub::Table::Tag:
        return &ChangeHub::tagChanged;
    case ChangeHub::Table::TodoTag:
        return &ChangeHub::todoTagChanged;
    case ChangeHub::Table::Trob:
        return &ChangeHub::trobChanged;
    case ChangeHub::Table::Summary:
        return &ChangeHub::summaryChanged;
    case ChangeHub::Table::Tomato:
        return &ChangeHub::tomatoChanged;
    case ChangeHub::Table::Template:
        return &ChangeHub::templateChanged;
    case ChangeHub::Table::CategoryMember:
        return &ChangeHub::categoryMemberChanged;
    }
    return &ChangeHub::coreDataChanged;
}
} // namespace

ChangeHub &ChangeHub::instance()
{
    // Lives until the process ends, like the streams it carries.
    static ChangeHub *hub = new ChangeHub;
    return *hub;
}

void ChangeHub::notify(Table table)
{
    Q_EMIT(this->*signalOf(table))();
}

QMetaObject::Connection ChangeHub::subscribe(Table table, QObject *context, std::function<void()> fn)
{
    return connect(this, signalOf(table), context, std::move(fn), Qt::QueuedConnection);
}

QList<QMetaObject::Connection> ChangeHub::subscribe(
    const QList<Table> &tables, QObject *context, std::function<void()> fn)
{
    QList<QMetaObject::Connection> connections;
    for (Table table : tables) {
        // Each connection gets its own copy of fn, so state captured by value is not shared
        // between tables.
        connections.append(subscribe(table, context, fn));
    }
    return connections;
}

} // namespace tarnwick
