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
    // Runs the jobs already posted, closes the connection on the worker thread and joins it.
    ~DbWorker();
    DbWorker(const DbWorker &) = delete;
    DbWorker &operator=(const DbWorker &) = delete;

    void post(Job job);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tarnwick
