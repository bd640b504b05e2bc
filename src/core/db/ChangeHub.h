#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace tarnwick {

// The nine table change streams. An event carries no data: it says only that the table may
// have changed. Writers notify after their write has committed; listeners receive each event
// queued, after the current step of the event loop, in the order the events were sent, and only
// the events sent while they were subscribed.
class ChangeHub : public QObject
{
    Q_OBJECT
public:
    enum class Table { Todo, Category, Tag, TodoTag, Trob, Summary, Tomato, Template, CategoryMember };

    static ChangeHub &instance();

    // Sends one event on the table's stream.
    void notify(Table table);

    // Calls `fn` on `context`'s thread for every later event of `table`, until the returned
    // connection is disconnected or `context` is destroyed.
    QMetaObject::Connection subscribe(Table table, QObject *context, std::function<void()> fn);
    // The same for several tables: one call of `fn` per event of any of them.
    QList<QMetaObject::Connection> subscribe(
        const QList<Table> &tables, QObject *context, std::function<void()> fn);

Q_SIGNALS:
    // Emitted when notify is called. Connect with Qt::QueuedConnection (subscribe does) so that
    // delivery comes after the current step.
    void coreDataChanged();
    void categoryChanged();
    void tagChanged();
    void todoTagChanged();
    void trobChanged();
    void summaryChanged();
    void tomatoChanged();
    void templateChanged();
    void categoryMemberChanged();

private:
    ChangeHub() = default;
};

} // namespace tarnwick
