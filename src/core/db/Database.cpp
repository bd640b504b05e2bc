/*
 * Implements the connection registry, the opening protocol and the calls that turn table
 * operations into jobs for a worker thread. An opening passes through open() and runOpening() to
 * runOpeningProtocol() on the worker, which fills the worker's connection slot. Later statements
 * go through run(), which checks the slot before a job and closes it afterwards if the file proved
 * damaged. The registry and the damage handler belong to the UI thread; the damage flag is atomic
 * because both threads read it.
 */
#include "core/db/Database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>

#include <sqlite3.h>

namespace tarnwick {

namespace {
Database::DamageHandler &databaseDamageHandler()
{
    static Database::DamageHandler handler;
    return handler;
}

// Openings by path. Only the UI thread reaches it.
QHash<QString, std::shared_ptr<Database>> &databaseRegistry()
{
    static QHash<QString, std::shared_ptr<Database>> databases;
    return databases;
}

// Fills the slot only as its last act. If a step before that throws, the slot stays empty and the
// next opening of the path starts over.
void runOpeningProtocol(std::unique_ptr<SqlConnection> &slot, const QString &path, const OpenOptions &options)
{
    if (slot) {
        return;
    }
    std::unique_ptr<SqlConnection> connection = SqlConnection::open(path);
    if (options.onConfigure) {
        options.onConfigure(*connection);
    }
    const int stored = connection->userVersion();
    // With target version 57, a stored 0 (SQLite's default for a new file) calls onCreate, 50
    // calls onUpgrade(50, 57), 60 calls onDowngrade(60, 57), and 57 skips the transaction
    // altogether.
    if (stored != options.version) {
        connection->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            if (stored == 0) {
                if (options.onCreate) {
                    options.onCreate(*connection, options.version);
                }
            } else if (stored < options.version) {
                if (options.onUpgrade) {
                    options.onUpgrade(*connection, stored, options.version);
                }
            } else if (options.onDowngrade) {
                options.onDowngrade(*connection, stored, options.version);
            }
            // The version is part of the database file and commits with the schema changes, so a
            // rollback restores both together.
            connection->setUserVersion(options.version);
            connection->execute(QStringLiteral("COMMIT"));
        } catch (...) {
            connection->rollbackQuietly();
            throw; // the connection closes as it goes out of scope
        }
    }
    // Runs after the commit, at matching versions too. A throw here fails the opening but does not
    // undo a finished migration.
    if (options.onOpen) {
        options.onOpen(*connection);
    }
    slot = std::move(connection);
}
} // namespace

Database::Database(QString path)
    : m_path(std::move(path))
    , m_context(std::make_unique<QObject>())
    , m_worker(std::make_unique<DbWorker>())
{
}

Database::~Database() = default;

QCoro::Task<std::shared_ptr<Database>> Database::open(QString path, OpenOptions options)
{
    static bool quitHooked = false;
    // The flag stays false while no application object exists, so a later opening can still make
    // the connection, and it is made just once.
    if (!quitHooked && QCoreApplication::instance()) {
        quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
            QCoreApplication::instance(), &Database::shutdownAll);
    }
    std::shared_ptr<Database> database = databaseRegistry().value(path);
    // A connection closed on a damaged file is not reopened: the file may have been kept aside
    // and replaced since, and a new connection starts from what is there now.
    if (!database || database->isDamaged()) {
        database.reset(new Database(path));
        // Registered before the first suspension, so a second open() of the path arriving
        // meanwhile finds this object and queues on the same worker. The entry also stays after a
        // failed opening, and the next try reuses it.
        databaseRegistry().insert(path, database);
    }
    co_await database->runOpening(std::move(options));
    co_return database;
}

QCoro::Task<void> Database::runOpening(OpenOptions options)
{
    // Goes to the worker directly instead of through run(), which would refuse the empty slot that
    // an opening has to fill.
    detail::WorkerCall<void>::Fn call
        = [path = m_path, options = std::move(options)](
              std::unique_ptr<SqlConnection> &slot) { runOpeningProtocol(slot, path, options); };
    detail::WorkerCall<void> awaitable(m_worker.get(), m_context.get(), std::move(call));
    co_await awaitable;
}

void Database::setDamageHandler(DamageHandler handler)
{
    databaseDamageHandler() = std::move(handler);
}

void Database::refuseWhenDamaged(const std::unique_ptr<SqlConnection> &connection) const
{
    // Checked before the null test because a damaged connection has been closed and is null as
    // well; the other order would hide the reason.
    if (m_damaged.load()) {
        throw DbError(
            SQLITE_CORRUPT, QStringLiteral("the database file is damaged and was closed: ") + m_path);
    }
    if (!connection) {
        throw DbError(-1, QStringLiteral("the database is not open"));
    }
}

void Database::closeWhenDamaged(std::unique_ptr<SqlConnection> &connection)
{
    if (!connection || !connection->damaged() || m_damaged.load()) {
        return;
    }
    const QString detail = connection->damageDetail();
    // Closing ends a transaction the job left open, as a rollback.
    connection.reset();
    m_damaged.store(true);
    // Queued from inside the job, ahead of the event that resumes the caller on the same context
    // object, so the handler runs before the caller sees its result or error. The handler is
    // looked up on the UI thread, and the lambda holds copies instead of using this object.
    QMetaObject::invokeMethod(
        m_context.get(),
        [path = m_path, detail] {
            if (const DamageHandler handler = databaseDamageHandler()) {
                handler(path, detail);
            }
        },
        Qt::QueuedConnection);
}

namespace {
std::function<void()> &databaseAccessHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void detail::callAccessHook()
{
    // Copied: the hook may remove itself.
    const std::function<void()> hook = databaseAccessHook();
    if (hook) {
        hook();
    }
}

void Database::setAccessHookForTests(std::function<void()> hook)
{
    // The flag is taken before the move, since a moved-from function no longer tells whether it
    // held a hook.
    detail::accessHookInstalled.store(bool(hook), std::memory_order_relaxed);
    databaseAccessHook() = std::move(hook);
}

void Database::closeAll()
{
    QDeadlineTimer deadline(10000);
    // Callers are resumed by events on this thread, so the wait must process events or the count
    // could not fall. It gives up after 10 seconds.
    while (detail::workerCallsInFlight.load() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    databaseRegistry().clear();
}

void Database::shutdownAll()
{
    for (const std::shared_ptr<Database> &database : std::as_const(databaseRegistry())) {
        database->m_worker->shutdown();
    }
}

// These hand their work straight to run(): no temporaries live across a co_await here.
QCoro::Task<ResultSet> Database::rawQuery(QString sql, QList<FieldValue> args)
{
    return run<ResultSet>(
        [sql = std::move(sql), args = std::move(args)](SqlConnection &c) { return c.query(sql, args); });
}

QCoro::Task<qint64> Database::rawInsert(QString sql, QList<FieldValue> args)
{
    return run<qint64>(
        [sql = std::move(sql), args = std::move(args)](SqlConnection &c) { return c.insert(sql, args); });
}

QCoro::Task<int> Database::rawUpdate(QString sql, QList<FieldValue> args)
{
    return run<int>(
        [sql = std::move(sql), args = std::move(args)](SqlConnection &c) { return c.execute(sql, args); });
}

QCoro::Task<int> Database::rawDelete(QString sql, QList<FieldValue> args)
{
    return rawUpdate(std::move(sql), std::move(args));
}

QCoro::Task<void> Database::execute(QString sql, QList<FieldValue> args)
{
    return run<void>(
        [sql = std::move(sql), args = std::move(args)](SqlConnection &c) { c.execute(sql, args); });
}

QCoro::Task<ResultSet> Database::query(
    QString table, QString where, QList<FieldValue> whereArgs, QString orderBy, int limit)
{
    return rawQuery(SqlBuilder::select(table, where, orderBy, limit), std::move(whereArgs));
}

QCoro::Task<qint64> Database::insert(QString table, FieldMap values, ConflictAlgorithm conflict)
{
    // The map is read twice, for the text and for the arguments, so it is not moved. Both must
    // list the columns in the same order.
    return rawInsert(SqlBuilder::insert(table, values, conflict), SqlBuilder::valuesOf(values));
}

QCoro::Task<int> Database::update(QString table, FieldMap values, QString where, QList<FieldValue> whereArgs)
{
    // Arguments bind from left to right: two columns and one where argument give both SET values
    // first, then the where argument.
    return rawUpdate(SqlBuilder::update(table, values, where), SqlBuilder::valuesOf(values) + whereArgs);
}

QCoro::Task<int> Database::remove(QString table, QString where, QList<FieldValue> whereArgs)
{
    return rawDelete(SqlBuilder::remove(table, where), std::move(whereArgs));
}

QCoro::Task<QList<qint64>> Database::commit(Batch batch)
{
    // The whole batch is one job on the worker, so no statement of another call on this connection
    // can fall inside its transaction.
    return run<QList<qint64>>([batch = std::move(batch)](SqlConnection &c) {
        return c.immediateTransaction([&] { return batch.resultsOn(c); });
    });
}

} // namespace tarnwick
