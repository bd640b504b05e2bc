#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <deque>
#include <functional>

namespace tarnwick {

// A serial queue of asynchronous jobs: strictly one at a time, in the order added. A failing job
// ends only itself; the next waiting job starts at once.
class TaskQueueUtils
{
public:
    using Job = std::function<QCoro::Task<void>()>;
    // Told how a job ended: an empty text on success, else the failure's text.
    using Done = std::function<void(const QString &failure)>;

    // Appends the job and starts the queue when it is idle.
    void addTask(Job job, Done done = {});
    // Whether a job is under way.
    bool isRunning() const { return m_running; }
    // The jobs waiting behind the running one.
    int waitingCount() const { return static_cast<int>(m_items.size()); }

    // Awaited after every job, before the next one starts, while the queue still counts as
    // running; what it adds runs after the jobs already waiting.
    void setAfterEachJob(Job step) { m_afterEachJob = std::move(step); }

    // Forgets the waiting jobs and the running state; a job still under way finishes unobserved.
    void reset();

private:
    struct Item
    {
        Job job;
        Done done;
    };
    QCoro::Task<void> drain();

    std::deque<Item> m_items;
    bool m_running = false;
    quint64 m_generation = 0;
    Job m_afterEachJob;
};

} // namespace tarnwick
