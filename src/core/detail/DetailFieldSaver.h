#pragma once

#include "core/model/Todo.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <deque>
#include <functional>

namespace tarnwick {

// The saves of the detail pages. Each save changes one field of one item and is applied to the
// row as it is stored at the moment of writing, one save after the other, so that a quick title
// edit followed by a body edit (or an edit racing a change that sync just stored) keeps every
// field's latest value instead of writing back a copy delivered a moment earlier.
class DetailFieldSaver
{
public:
    using Edit = std::function<void(Todo &)>;
    // Called with the outcome of a save: the rows written (0 when refused or the row is gone).
    using Done = std::function<void(int written)>;

    static DetailFieldSaver &instance();

    // Queues the edit of the item; returns at once. The write goes through the task services'
    // update (write check, upload queue).
    void save(const QString &todoIndexId, Edit edit, Done done = {});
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
    };
    QCoro::Task<void> drain();

    std::deque<Job> m_queue;
    bool m_running = false;
};

} // namespace tarnwick
