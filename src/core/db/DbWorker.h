#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tarnwick {

class SqlConnection;

// The thread that owns one database connection. Jobs run one at a time in the order they
// were posted; each job gets the connection slot (empty until an opening job fills it).
class DbWorker
{
public:
    using Job = std::function<void(std::unique_ptr<SqlConnection> &connection)>;

    DbWorker();
    // Shuts down (below) if that has not happened yet.
    ~DbWorker();
    DbWorker(const DbWorker &) = delete;
    DbWorker &operator=(const DbWorker &) = delete;

    // Queues a job. After shutdown the job is dropped: nothing runs any more.
    void post(Job job);
    // Lets the job under way finish (a transaction commits or rolls back, never cut off), runs
    // the jobs already posted, closes the connection on the worker thread and joins it. The
    // application calls it when it quits, so the process never ends in the middle of a write.
    // Safe to call more than once.
    void shutdown();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
    std::mutex m_joinMutex;
};

} // namespace tarnwick
