/*
 * Works through queued jobs in one drain() loop, which addTask() starts when none is running. A
 * job's exception is turned into text, so it reaches the log and the job's callback without
 * breaking the loop. reset() raises the generation, by which a loop still waiting on a job learns
 * that the queue is no longer its own.
 */
#include "core/sync/TaskQueueUtils.h"

#include "core/base/LogUtil.h"

#include <exception>

namespace tarnwick {

namespace {
// The failure of a job as text, from whatever it threw.
QString queuedJobFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<QString> runQueuedJob(TaskQueueUtils::Job job)
{
    std::exception_ptr failure;
    // The call that creates the task is inside the try too, so a job that throws before returning
    // one also counts as failed.
    try {
        QCoro::Task<void> running = job();
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure ? queuedJobFailure(failure) : QString();
}
} // namespace

void TaskQueueUtils::addTask(Job job, Done done)
{
    m_items.push_back(Item { std::move(job), std::move(done) });
    if (!m_running) {
        drain();
    }
}

void TaskQueueUtils::reset()
{
    ++m_generation;
    m_items.clear();
    m_running = false;
}

QCoro::Task<void> TaskQueueUtils::drain()
{
    // The queue is process-wide and outlives every job, so `this` stays valid across the waits;
    // a reset in between is noticed by the generation.
    const quint64 generation = m_generation;
    m_running = true;
    while (!m_items.empty()) {
        // Taken out before the wait, so jobs added meanwhile line up behind it and waitingCount()
        // leaves it out.
        Item item = std::move(m_items.front());
        m_items.pop_front();
        QCoro::Task<QString> run = runQueuedJob(std::move(item.job));
        const QString failure = co_await run;
        // Say this loop began at generation 0 and reset() made it 1: a newer loop may already be
        // running, so this one leaves without calling the callback or clearing m_running.
        if (generation != m_generation) {
            co_return;
        }
        if (!failure.isEmpty()) {
            LogUtil::w(QStringLiteral("sync queue job failed: ") + failure);
        }
        if (item.done) {
            item.done(failure);
        }
        if (m_afterEachJob) {
            QCoro::Task<QString> after = runQueuedJob(m_afterEachJob);
            const QString afterFailure = co_await after;
            if (generation != m_generation) {
                co_return;
            }
            if (!afterFailure.isEmpty()) {
                LogUtil::w(QStringLiteral("sync queue follow-up failed: ") + afterFailure);
            }
        }
    }
    m_running = false;
}

} // namespace tarnwick
