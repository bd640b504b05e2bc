#pragma once

#include "core/db/ResultSet.h"
#include "core/model/FieldValue.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace tarnwick {

// One open SQLite connection, used synchronously. Only the database worker thread touches
// it; everything else goes through Database, which queues work for that thread. Prepared
// statements are kept by their text, so a statement run many times is compiled once.
class SqlConnection
{
public:
    // Opens (or creates) the file for reading and writing. Throws DbError.
    static std::unique_ptr<SqlConnection> open(const QString &path);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Runs a statement that yields rows.
    ResultSet query(const QString &sql, const QList<FieldValue> &args = {});
    // Runs a statement that yields rows and hands them over one at a time as they are stepped,
    // so no copy of every row is ever held: `onColumns` gets the column names once before the
    // first row, `onRow` each row's values in column order. The values are the caller's to move
    // from; they are valid only during the call. Neither callback may run a statement on this
    // connection. An exception from a callback ends the statement and propagates.
    using ColumnsHandler = std::function<void(const FieldMap::Keys &columns)>;
    using RowHandler = std::function<void(FieldValue *row)>;
    void queryRows(const QString &sql, const QList<FieldValue> &args, const ColumnsHandler &onColumns,
        const RowHandler &onRow);
    // Runs a statement and returns the number of rows it changed.
    int execute(const QString &sql, const QList<FieldValue> &args = {});
    // Runs an INSERT and returns the new row number, or 0 when the engine stored no row.
    qint64 insert(const QString &sql, const QList<FieldValue> &args = {});

    int userVersion();
    void setUserVersion(int version);
    bool inTransaction() const;
    // Runs `work` inside BEGIN IMMEDIATE … COMMIT and gives its result: all of its statements
    // or, when it throws, none of them (rolled back, and the exception passed on).
    template <typename Work> auto immediateTransaction(Work &&work) -> decltype(work())
    {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                execute(QStringLiteral("COMMIT"));
            } else {
                auto result = work();
                execute(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }
    // Ends an open transaction without its changes; nothing when none is open or the engine
    // already ended it.
    void rollbackQuietly();
    // Whether a statement reported the file damaged (SQLITE_CORRUPT, SQLITE_NOTADB). From then on
    // every statement but ROLLBACK fails at once without touching the file, so nothing more is
    // written into a file the engine no longer reads right.
    bool damaged() const { return !m_damage.isEmpty(); }
    // The engine's message about the damage; empty while the file is sound.
    const QString &damageDetail() const { return m_damage; }
    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // Called before every statement of every connection runs, on the worker thread, with the
    // statement's text. It may throw to make the statement fail. Tests inject faults with it;
    // an empty function removes the hook.
    using StatementHook = std::function<void(const QString &sql)>;
    static void setStatementHook(StatementHook hook);

private:
    SqlConnection(sqlite3 *db, QString path);
    sqlite3_stmt *prepare(const QString &sql, const QList<FieldValue> &args);
    [[noreturn]] void fail(const QString &sql);
    void finish(sqlite3_stmt *stmt) const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_damage;
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

} // namespace tarnwick
