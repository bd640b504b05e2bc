/*
 * Runs posted jobs on one thread: post() fills the queue under m_mutex, run() empties it, and
 * shutdown() stops intake before joining.
 */
#include "core/db/DbWorker.h"

#include "core/db/SqlConnection.h"

namespace tarnwick {

DbWorker::DbWorker()
    : m_thread([this] { run(); })
{
}

DbWorker::~DbWorker()
{
    shutdown();
}

void DbWorker::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // A second caller waits here until the first has joined, then finds nothing left to join.
    std::lock_guard join(m_joinMutex);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DbWorker::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DbWorker::run()
{
    std::unique_ptr<SqlConnection> connection;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // An empty queue here means stopping; jobs still queued at shutdown run first.
            if (m_jobs.empty()) {
                break;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(connection);
    }
    connection.reset();
}

} // namespace tarnwick
