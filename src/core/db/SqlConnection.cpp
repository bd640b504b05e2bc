/*
 * Runs SQL text with bound values on one SQLite handle and turns engine errors into DbError. Every
 * statement passes through prepare, which refuses work on a damaged file, calls the hook, finds or
 * compiles the statement and binds its arguments. The caller then steps it and must hand it to
 * finish, because the statement stays in the cache for the next use. query is built on queryRows,
 * and insert on execute. The hook is shared by all connections, whereas the cache and the damage
 * message belong to one.
 */
#include "core/db/SqlConnection.h"

#include "core/db/DbError.h"
#include "core/toolkit/RichTextUtil.h"

#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <atomic>
#include <iterator>
#include <list>
#include <vector>

namespace tarnwick {

namespace {
// Guards g_hook, which can be replaced on one thread while another is about to run it.
QMutex g_hookMutex;
SqlConnection::StatementHook g_hook;
// Whether a hook is set: statements run without taking the lock or copying the hook when none
// is (every statement outside fault-injection tests).
std::atomic<bool> g_hookSet { false };

void runHook(const QString &sql)
{
    if (!g_hookSet.load(std::memory_order_acquire)) {
        return;
    }
    // The hook is copied under the lock but called outside it, so a hook that calls
    // setStatementHook does not deadlock.
    SqlConnection::StatementHook hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_hook;
    }
    if (hook) {
        hook(sql);
    }
}

// plain_text(content): what a reader sees of a stored rich-text content, so that search matches
// the words and not the JSON around them ("insert", "bold", image addresses).
void plainTextFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text must be fetched before the byte count: fetching may convert the value to UTF-8, and
    // the count then refers to the converted form.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString content = QString::fromUtf8(bytes, sqlite3_value_bytes(argv[0]));
    const QByteArray text = RichTextUtil::getPlainTextFromQuillContent(content).toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, since `text` is gone when this function
    // returns.
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Enough for every statement the data-access objects build; bulk writes reuse one entry.
constexpr int kCacheSize = 96;
} // namespace

// The list owns the statements and holds their order of use; the hash only points into it. List
// iterators stay valid while other entries are added, moved or removed, so the hash needs a change
// only when an entry comes or goes.
struct SqlConnection::Cache
{
    // Most recently used first.
    std::list<std::pair<QString, sqlite3_stmt *>> order;
    QHash<QString, std::list<std::pair<QString, sqlite3_stmt *>>::iterator> byText;
};

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(
        file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still leave a handle that carries the message and has to be closed, so the
    // message is read first. Closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(rc, QStringLiteral("open %1 failed: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db, 1);
    // SQLITE_DIRECTONLY keeps the function out of triggers, views and other schema parts; it can
    // be called only from statements run directly.
    sqlite3_create_function_v2(db, "plain_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
        &plainTextFunction, nullptr, nullptr, nullptr);
    return std::unique_ptr<SqlConnection>(new SqlConnection(db, path));
}

SqlConnection::SqlConnection(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path))
    , m_cache(new Cache)
{
}

SqlConnection::~SqlConnection()
{
    // Statements are finalized first, because sqlite3_close_v2 keeps the connection alive for as
    // long as one of them remains.
    for (auto &entry : m_cache->order) {
        sqlite3_finalize(entry.second);
    }
    sqlite3_close_v2(m_db);
}

void SqlConnection::setStatementHook(StatementHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
    g_hookSet.store(bool(g_hook), std::memory_order_release);
}

void SqlConnection::fail(const QString &sql)
{
    const int code = sqlite3_extended_errcode(m_db);
    const QString message = QStringLiteral("%1 (code %2) while running: %3")
                                .arg(QString::fromUtf8(sqlite3_errmsg(m_db)))
                                .arg(code)
                                .arg(sql);
    // The low byte of an extended code is the primary one: 267 (SQLITE_CORRUPT_VTAB) & 0xff is 11,
    // SQLITE_CORRUPT. Only the first damage message is kept, and from then on prepare refuses
    // statements.
    const int primary = code & 0xff;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && m_damage.isEmpty()) {
        m_damage = message;
    }
    throw DbError(code, message);
}

// Returns a statement that is bound and ready to step, and still owned by the cache. When it
// throws, the caller has nothing to finish.
sqlite3_stmt *SqlConnection::prepare(const QString &sql, const QList<FieldValue> &args)
{
    // Undoing the transaction under way is all that still runs on a damaged file.
    if (!m_damage.isEmpty() && sql != QLatin1StringView("ROLLBACK")) {
        throw DbError(SQLITE_CORRUPT,
            QStringLiteral("the database file is damaged (%1); not run: %2").arg(m_damage, sql));
    }
    runHook(sql);
    sqlite3_stmt *stmt = nullptr;
    auto found = m_cache->byText.end();
    // Comparing pointer and length spares hashing the text. The cached key shares the buffer and
    // keeps it alive, so a match means equal text; an equal text in another buffer is found by the
    // hash lookup below.
    if (!m_cache->order.empty() && m_cache->order.front().first.constData() == sql.constData()
        && m_cache->order.front().first.size() == sql.size()) {
        // The same shared text as the last statement (a batch of one kind of row).
        stmt = m_cache->order.front().second;
    } else if ((found = m_cache->byText.find(sql)) != m_cache->byText.end()) {
        // Splicing moves the entry to the front without invalidating the iterator the hash holds.
        m_cache->order.splice(m_cache->order.begin(), m_cache->order, found.value());
        stmt = found.value()->second;
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, text.constData(), static_cast<int>(text.size()),
                SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
            != SQLITE_OK) {
            fail(sql);
        }
        // A text that is blank or only a comment compiles without an error but yields no
        // statement.
        if (!stmt) {
            throw DbError(SQLITE_MISUSE, QStringLiteral("empty statement: %1").arg(sql));
        }
        m_cache->order.emplace_front(sql, stmt);
        m_cache->byText.insert(sql, m_cache->order.begin());
        // The 97th entry pushes out the one unused for longest. The hash entry goes first, while
        // its key can still be read from the list; the new statement is at the front and so is
        // never the one removed.
        if (static_cast<int>(m_cache->order.size()) > kCacheSize) {
            auto &last = m_cache->order.back();
            m_cache->byText.remove(last.first);
            sqlite3_finalize(last.second);
            m_cache->order.pop_back();
        }
    }
    const int expected = sqlite3_bind_parameter_count(stmt);
    // SQLite treats an unbound mark as NULL, so too few arguments would otherwise run unnoticed.
    // Nothing is bound yet, so no cleanup is needed.
    if (expected != args.size()) {
        throw DbError(SQLITE_RANGE,
            QStringLiteral("statement takes %1 arguments, %2 given: %3")
                .arg(expected)
                .arg(args.size())
                .arg(sql));
    }
    for (int i = 0; i < args.size(); ++i) {
        const FieldValue &value = args.at(i);
        int rc = SQLITE_OK;
        switch (value.kind()) {
        case FieldValue::Kind::Integer:
            rc = sqlite3_bind_int64(stmt, i + 1, value.integer());
            break;
        case FieldValue::Kind::Double:
            rc = sqlite3_bind_double(stmt, i + 1, value.real());
            break;
        case FieldValue::Kind::Text: {
            const QByteArray utf8 = value.text().toUtf8();
            // The engine must copy the text, because `utf8` is destroyed at the end of this case,
            // before the statement is stepped. Marks are numbered from 1, hence i + 1.
            rc = sqlite3_bind_text64(stmt, i + 1, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case FieldValue::Kind::Null:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case FieldValue::Kind::Other:
            // The statement stays in the cache, so the arguments already bound are cleared before
            // leaving.
            finish(stmt);
            throw DbError(SQLITE_MISMATCH,
                QStringLiteral("argument %1 is %2, which no column stores: %3")
                    .arg(i + 1)
                    .arg(value.kindName(), sql));
        }
        if (rc != SQLITE_OK) {
            finish(stmt);
            fail(sql);
        }
    }
    return stmt;
}

// A reset ends the run, and with it the read it may hold open, but leaves the bindings, so they
// are cleared separately.
void SqlConnection::finish(sqlite3_stmt *stmt) const
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

ResultSet SqlConnection::query(const QString &sql, const QList<FieldValue> &args)
{
    FieldMap::Keys names;
    std::vector<FieldValue> values;
    queryRows(
        sql, args, [&](const FieldMap::Keys &columns) { names = columns; },
        [&](FieldValue *row) {
            // The names arrive before the first row and give its width; three rows of two columns
            // end up as six values in sequence.
            values.insert(
                values.end(), std::make_move_iterator(row), std::make_move_iterator(row + names.size()));
        });
    return ResultSet(std::move(names), std::move(values));
}

void SqlConnection::queryRows(const QString &sql, const QList<FieldValue> &args,
    const ColumnsHandler &onColumns, const RowHandler &onRow)
{
    sqlite3_stmt *stmt = prepare(sql, args);
    try {
        const int columns = sqlite3_column_count(stmt);
        FieldMap::Keys names;
        names.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            names.append(QByteArray(sqlite3_column_name(stmt, c)));
        }
        // This comes before the first step, so a query without rows still reports its columns.
        onColumns(names);
        // One buffer serves all rows. The handler may move values out of it, as each step assigns
        // every element anew.
        std::vector<FieldValue> row(static_cast<std::size_t>(columns));
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                // Thrown inside the try block, so the handler below resets the statement.
                fail(sql);
            }
            for (int c = 0; c < columns; ++c) {
                row[std::size_t(c)] = FieldValue::fromSqliteColumn(stmt, c);
            }
            onRow(row.data());
        }
    } catch (...) {
        finish(stmt);
        throw;
    }
    finish(stmt);
}

int SqlConnection::execute(const QString &sql, const QList<FieldValue> &args)
{
    sqlite3_stmt *stmt = prepare(sql, args);
    // The difference of the running totals is 0 for statements such as BEGIN, and it includes rows
    // changed by triggers and foreign key actions.
    const sqlite3_int64 before = sqlite3_total_changes64(m_db);
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        finish(stmt);
        fail(sql);
    }
    finish(stmt);
    return static_cast<int>(sqlite3_total_changes64(m_db) - before);
}

qint64 SqlConnection::insert(const QString &sql, const QList<FieldValue> &args)
{
    const int changed = execute(sql, args);
    // After an INSERT OR IGNORE that stored nothing, the engine still reports the row number of an
    // earlier insert, so the change count decides.
    return changed > 0 ? static_cast<qint64>(sqlite3_last_insert_rowid(m_db)) : 0;
}

int SqlConnection::userVersion()
{
    const ResultSet rows = query(QStringLiteral("PRAGMA user_version"));
    if (rows.isEmpty()) {
        return 0;
    }
    return static_cast<int>(rows.at(0, 0).integer());
}

void SqlConnection::setUserVersion(int version)
{
    // PRAGMA takes no parameters; the number is ours, never outside input.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqlConnection::inTransaction() const
{
    // SQLite switches autocommit off at BEGIN and on again when the transaction ends, even if an
    // error ended it.
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqlConnection::rollbackQuietly()
{
    if (!inTransaction()) {
        return;
    }
    // immediateTransaction calls this while handling an exception; a DbError escaping from here
    // would take the place of the original one.
    try {
        execute(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
        // The engine already ended the transaction; nothing is left to undo.
    }
}

} // namespace tarnwick
