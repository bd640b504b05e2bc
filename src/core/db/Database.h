#pragma once

#include "core/db/Batch.h"
#include "core/db/DbError.h"
#include "core/db/DbWorker.h"
#include "core/db/ResultSet.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// What an opening does around the file: the schema version kept in "PRAGMA user_version" and
// the callbacks of the opening protocol. The callbacks run on the worker thread with the
// connection; create, upgrade and downgrade run inside one exclusive transaction that also
// stores the new version, so a callback that throws leaves the file as it was.
struct OpenOptions
{
    int version = 1;
    std::function<void(SqlConnection &)> onConfigure;
    std::function<void(SqlConnection &, int version)> onCreate;
    std::function<void(SqlConnection &, int oldVersion, int newVersion)> onUpgrade;
    std::function<void(SqlConnection &, int oldVersion, int newVersion)> onDowngrade;
    std::function<void(SqlConnection &)> onOpen;
};

namespace detail {

// Calls handed to a worker whose coroutine has not been resumed yet.
inline std::atomic<int> workerCallsInFlight { 0 };

// Whether a test has installed an access hook (Database::setAccessHookForTests): the one check
// every call pays while none is installed.
inline std::atomic<bool> accessHookInstalled { false };
void callAccessHook();

template <typename T> struct WorkerCallState
{
    std::optional<T> value;
    std::exception_ptr error;
};
template <> struct WorkerCallState<void>
{
    std::exception_ptr error;
};

// Awaitable that runs `fn` on the database worker and resumes the awaiting coroutine on the
// thread of `context` (the UI thread) through its event loop.
template <typename T> class WorkerCall
{
public:
    using Fn = std::function<T(std::unique_ptr<SqlConnection> &)>;
    WorkerCall(DbWorker *worker, QObject *context, Fn fn)
        : m_worker(worker)
        , m_context(context)
        , m_fn(std::move(fn))
        , m_state(std::make_shared<WorkerCallState<T>>())
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        ++workerCallsInFlight;
        m_worker->post([state = m_state, fn = std::move(m_fn), context = m_context, handle](
                           std::unique_ptr<SqlConnection> &connection) {
            try {
                if constexpr (std::is_void_v<T>) {
                    fn(connection);
                } else {
                    state->value.emplace(fn(connection));
                }
            } catch (...) {
                state->error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                context,
                [handle] {
                    --workerCallsInFlight;
                    handle.resume();
                },
                Qt::QueuedConnection);
        });
    }
    T await_resume()
    {
        if (m_state->error) {
            std::rethrow_exception(m_state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*m_state->value);
        }
    }

private:
    DbWorker *m_worker;
    QObject *m_context;
    Fn m_fn;
    std::shared_ptr<WorkerCallState<T>> m_state;
};

} // namespace detail

// The one connection to a database file, as the UI thread sees it. One worker thread owns the
// SQLite connection and runs every statement, one at a time in arrival order; each call here
// is a coroutine that suspends until its statement ran and resumes on the UI thread, so the
// event loop never waits on the disk. Failures arrive as DbError.
class Database
{
public:
    // Opens the file, or yields the connection already open for that path (one per path). Two
    // openings of one path are served one after the other: the second gets the connection the
    // first opened, or tries afresh when the first failed.
    static QCoro::Task<std::shared_ptr<Database>> open(QString path, OpenOptions options);
    // Lets every call under way come back to its caller, then closes every connection and
    // forgets it; only for tests (the application never closes). A call still out when its
    // connection went would never resume: its coroutine would be lost.
    static void closeAll();
    // Stops every connection's worker once its work in hand is done: the statement or
    // transaction under way and the jobs already queued complete (or roll back), nothing new
    // starts. Runs by itself when the application quits its event loop, so quitting while the
    // file is being created or written leaves a whole file, never a cut-off one.
    static void shutdownAll();

    // Called on the UI thread, once per connection, when a statement has reported its file
    // damaged (SQLITE_CORRUPT, SQLITE_NOTADB) after the opening: with the file's path and the
    // engine's message. The connection is closed by then and refuses every later call (DbError
    // SQLITE_CORRUPT), so nothing more is written to the file; a later open() of the path starts
    // a new connection. An empty function removes the handler.
    using DamageHandler = std::function<void(const QString &path, const QString &detail)>;
    static void setDamageHandler(DamageHandler handler);
    bool isDamaged() const { return m_damaged.load(); }

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }

    QCoro::Task<ResultSet> rawQuery(QString sql, QList<FieldValue> args = {});
    // The new row number, 0 when the engine stored no row (an ignored conflict).
    QCoro::Task<qint64> rawInsert(QString sql, QList<FieldValue> args = {});
    // The number of rows changed.
    QCoro::Task<int> rawUpdate(QString sql, QList<FieldValue> args = {});
    QCoro::Task<int> rawDelete(QString sql, QList<FieldValue> args = {});
    QCoro::Task<void> execute(QString sql, QList<FieldValue> args = {});

    QCoro::Task<ResultSet> query(QString table, QString where = {}, QList<FieldValue> whereArgs = {},
        QString orderBy = {}, int limit = -1);
    QCoro::Task<qint64> insert(
        QString table, FieldMap values, ConflictAlgorithm conflict = ConflictAlgorithm::None);
    QCoro::Task<int> update(QString table, FieldMap values, QString where, QList<FieldValue> whereArgs = {});
    QCoro::Task<int> remove(QString table, QString where = {}, QList<FieldValue> whereArgs = {});

    Batch batch() const { return Batch(); }
    // Runs the batch as one transaction: all of it or none. Yields one result per statement
    // (row number for inserts, changed rows otherwise).
    QCoro::Task<QList<qint64>> commit(Batch batch);

    // Tests only: `hook` runs on the caller's thread at the start of every call of every
    // connection, before anything reaches the worker. Throwing there fails that call as a
    // database error would; a hook may also end the process (a crash in the middle of a run).
    // The application never installs one; an empty function removes it.
    static void setAccessHookForTests(std::function<void()> hook);

    // Runs `job` on the worker with the connection (several statements in one go, or decoding
    // rows off the UI thread). `job` must not touch UI-thread state.
    template <typename T> QCoro::Task<T> run(std::function<T(SqlConnection &)> job)
    {
        if (detail::accessHookInstalled.load(std::memory_order_relaxed)) {
            detail::callAccessHook();
        }
        // Named, not temporaries inside the co_await expression: g++ 12 mishandles the
        // lifetime of temporaries there.
        typename detail::WorkerCall<T>::Fn call
            = [this, job = std::move(job)](std::unique_ptr<SqlConnection> &connection) {
                  refuseWhenDamaged(connection);
                  // Whatever the job did with a failure, a file found damaged is let go at once.
                  struct AfterJob
                  {
                      Database *database;
                      std::unique_ptr<SqlConnection> &connection;
                      ~AfterJob() { database->closeWhenDamaged(connection); }
                  } after { this, connection };
                  return job(*connection);
              };
        detail::WorkerCall<T> awaitable(m_worker.get(), m_context.get(), std::move(call));
        co_return co_await awaitable;
    }

private:
    explicit Database(QString path);
    QCoro::Task<void> runOpening(OpenOptions options);
    // On the worker: throws for a damaged or closed connection.
    void refuseWhenDamaged(const std::unique_ptr<SqlConnection> &connection) const;
    // On the worker, after each job: closes a connection that found its file damaged and tells
    // the UI thread.
    void closeWhenDamaged(std::unique_ptr<SqlConnection> &connection);

    QString m_path;
    std::unique_ptr<QObject> m_context;
    std::atomic<bool> m_damaged { false };
    std::unique_ptr<DbWorker> m_worker;
};

} // namespace tarnwick
