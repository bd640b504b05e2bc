/*
 * Runs edits of stored items one at a time through a queue that a single coroutine empties. A save
 * appends a job and starts the coroutine if none is running; for each job it reads the row afresh,
 * applies the edit, writes the result and reports the count. The running flag and the queue
 * together tell the two waiting functions whether work is left. The id map redirects jobs whose
 * item has moved to another id.
 */
#include "core/detail/DetailFieldSaver.h"

#include "core/base/LogUtil.h"
#include "core/tasks/CoreDataService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <exception>

namespace tarnwick {

DetailFieldSaver &DetailFieldSaver::instance()
{
    static DetailFieldSaver saver;
    return saver;
}

void DetailFieldSaver::save(const QString &todoIndexId, Edit edit, Done done, Write write)
{
    if (todoIndexId.isEmpty() || (!edit && !write)) {
        return;
    }
    m_queue.push_back(Job {
        m_newIdOf.value(todoIndexId, todoIndexId), std::move(edit), std::move(done), std::move(write) });
    // The flag is set before drain() starts, so a save made from inside a callback only appends
    // its job and the running loop picks it up. Two loops at once would break the
    // one-after-the-other order.
    if (!m_running) {
        m_running = true;
        drain();
    }
}

void DetailFieldSaver::followIds(const QHash<QString, QString> &newIdOf)
{
    for (auto it = newIdOf.cbegin(); it != newIdOf.cend(); ++it) {
        m_newIdOf.insert(it.key(), it.value());
    }
    for (Job &job : m_queue) {
        job.todoIndexId = m_newIdOf.value(job.todoIndexId, job.todoIndexId);
    }
}

QCoro::Task<void> DetailFieldSaver::drain()
{
    while (!m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Stays 0 when the row is gone or a std::exception is caught, so the callback still hears
        // of the failure and the loop goes on to the next job.
        int written = 0;
        try {
            CoreDataService &service = CoreDataService::instance();
            const std::optional<Todo> latest = co_await service.queryCoreDataWithIndexId(job.todoIndexId);
            if (latest) {
                Todo edited = *latest;
                if (job.edit) {
                    job.edit(edited);
                }
                // A job with its own write is never skipped here, since without an edit both
                // copies are equal and the write must still run.
                if (!job.write && edited == *latest) {
                    // The row holds the edit already (a page saving what it shows once more, or
                    // what another save stored first): writing it again would only send the
                    // same record up once more, and could undo a change another device made.
                    written = 1;
                } else {
                    // Named tasks: g++ 12 mishandles temporaries inside a co_await expression.
                    QCoro::Task<int> writing = job.write ? job.write(*latest, edited) : service.update(edited);
                    written = co_await writing;
                }
            } else {
                LogUtil::w(QStringLiteral("detail save: no row ") + job.todoIndexId);
            }
        } catch (const std::exception &e) {
            LogUtil::e(QStringLiteral("detail save failed: ") + QString::fromUtf8(e.what()));
        }
        if (job.done) {
            job.done(written);
        }
    }
    m_running = false;
}

QCoro::Task<void> DetailFieldSaver::whenIdle()
{
    while (busy()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        co_await timer;
    }
}

bool DetailFieldSaver::waitUntilIdle(int limitMs)
{
    if (!busy()) {
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    // The limit is checked only on a tick: with limitMs 12, the loop ends at about 15 ms.
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &clock, &loop, limitMs] {
        if (!busy() || clock.elapsed() >= limitMs) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    if (busy()) {
        LogUtil::e(QStringLiteral("detail saves still running when quitting"));
    }
    return !busy();
}

} // namespace tarnwick
