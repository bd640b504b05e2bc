/*
 * Answers three questions about a user's unsent records: how many, whether there are any, and
 * which. All three build on unsentSelects(), which writes one SELECT per entity type with that
 * type's own unsent rule, and differ in the select list and in how they join the statements. The
 * database does the combining, so each question costs a single query.
 */
#include "core/sync/UnsentChanges.h"

#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/ResultSet.h"
#include "core/sync/SyncEntityDesc.h"

#include <functional>

namespace tarnwick {

namespace {
// One SELECT per type over the user's records that wait, with the select list `head` gives for
// the type.
QStringList unsentSelects(
    const std::function<QString(const SyncEntityDesc &)> &head, const QStringList &entityTypes)
{
    // Each statement has one placeholder of its own, for the user id, and callers bind exactly one
    // value per statement; an unsent rule must therefore not bring in another.
    QStringList selects;
    for (const SyncEntityDesc &desc : SyncEntityDesc::all()) {
        if (entityTypes.isEmpty() || entityTypes.contains(desc.entityType)) {
            selects << QStringLiteral("SELECT %1 FROM %2 r WHERE r.userId = ? AND %3")
                           .arg(head(desc), desc.table, desc.unsentRule());
        }
    }
    return selects;
}

QCoro::Task<qint64> unsentScalar(QString sql, QList<FieldValue> args)
{
    // Held until the function ends, so the database object outlives the query that is awaited on
    // it.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> query = db->rawQuery(std::move(sql), std::move(args));
    const ResultSet rows = co_await query;
    co_return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
}
} // namespace

QCoro::Task<qint64> UnsentChanges::count(qint64 userId, QStringList entityTypes)
{
    const QStringList selects
        = unsentSelects([](const SyncEntityDesc &) { return QStringLiteral("COUNT(*) AS n"); }, entityTypes);
    // Happens when none of the given names matches a known type; the joined SQL would otherwise
    // have an empty subquery and fail.
    if (selects.isEmpty()) {
        co_return 0;
    }
    QList<FieldValue> args;
    for (qsizetype i = 0; i < selects.size(); ++i) {
        args << userId;
    }
    // UNION ALL is needed because plain UNION drops equal rows: two types with 3 waiting records
    // each would add up to 3 instead of 6.
    QCoro::Task<qint64> query = unsentScalar(
        QStringLiteral("SELECT SUM(n) FROM (%1)").arg(selects.join(QStringLiteral(" UNION ALL "))),
        std::move(args));
    co_return co_await query;
}

QCoro::Task<bool> UnsentChanges::any(qint64 userId)
{
    if (userId < 1) {
        co_return false;
    }
    // Asked once a second by the status mark: each table is read only until its first record that
    // waits.
    QStringList exists;
    QList<FieldValue> args;
    for (const QString &select :
        unsentSelects([](const SyncEntityDesc &) { return QStringLiteral("1"); }, {})) {
        exists << QStringLiteral("EXISTS (%1 LIMIT 1)").arg(select);
        args << userId;
    }
    // EXISTS gives 1 or 0, so three types with 0, 2 and 0 waiting records become 0 OR 1 OR 0,
    // which is 1 and returns true.
    QCoro::Task<qint64> query
        = unsentScalar(QStringLiteral("SELECT ") + exists.join(QStringLiteral(" OR ")), std::move(args));
    co_return co_await query != 0;
}

QCoro::Task<QList<UnsentChanges::Record>> UnsentChanges::list(qint64 userId)
{
    // The type names and id columns are the descriptions' constants, never data.
    const QStringList selects = unsentSelects(
        [](const SyncEntityDesc &desc) {
            // The order of these columns is what the loop below relies on when it reads type, id
            // and state by position 0, 1 and 2.
            return QStringLiteral("'%1', r.%2, r.syncState")
                .arg(desc.entityType, QString::fromLatin1(desc.idField));
        },
        {});
    const QList<FieldValue> args(selects.size(), FieldValue(userId));
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> query = db->rawQuery(selects.join(QStringLiteral(" UNION ALL ")), args);
    const ResultSet rows = co_await query;
    QList<Record> out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        out.append({ rows.at(i, 0).text(), rows.at(i, 1).text(), rows.at(i, 2).integer() });
    }
    co_return out;
}

} // namespace tarnwick
