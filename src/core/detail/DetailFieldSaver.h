#pragma once

#include "core/model/Todo.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <deque>
#include <functional>

namespace tarnwick {

// The saves of single items: the detail pages' fields, and the edits the lists and sheets make
// of one item (its date, importance, pin, category, abandoning, deleting). Each save changes
// its fields of one item and is applied to the row as it is stored at the moment of writing,
// one save after the other, so that a quick title edit followed by a body edit (or an edit
// racing a change that sync just stored, or a sheet left open while the item changed) keeps
// every other field's latest value instead of writing back a copy read a moment earlier.
class DetailFieldSaver
{
public:
    using Edit = std::function<void(Todo &)>;
    // Called with the outcome of a save: the rows that hold the edit (0 when refused or the row is
    // gone). An edit the row holds already is not written again and counts as held.
    using Done = std::function<void(int written)>;
    // How an edited row is written, for the edits whose operation has rules of its own (repeat
    // dates, sub-items, the trash): `stored` is the row as read, `edited` the same row with the
    // edit applied. The rows written.
    using Write = std::function<QCoro::Task<int>(Todo stored, Todo edited)>;

    static DetailFieldSaver &instance();

    // Queues the edit of the item; returns at once. The write goes through `write` when given,
    // else through the task services' update (write check, upload queue). Without an edit the
    // stored row is handed to `write` as it is.
    void save(const QString &todoIndexId, Edit edit, Done done = {}, Write write = {});
    // Saves of items that now live under other ids (`newIdOf` maps an old id to its new one),
    // queued or still to come from a page that shows the old id, are made under the new ids.
    void followIds(const QHash<QString, QString> &newIdOf);
    // True while saves are queued or being written.
    bool busy() const { return m_running || !m_queue.empty(); }
    // Ends when every save queued so far is written.
    QCoro::Task<void> whenIdle();
    // Runs the event loop until every queued save is written, at most `limitMs`: for quitting,
    // before the database lets its worker go. Whether nothing is left.
    bool waitUntilIdle(int limitMs);

private:
    struct Job
    {
        QString todoIndexId;
        Edit edit;
        Done done;
        Write write;
    };
    QCoro::Task<void> drain();

    std::deque<Job> m_queue;
    QHash<QString, QString> m_newIdOf;
    bool m_running = false;
};

} // namespace tarnwick
