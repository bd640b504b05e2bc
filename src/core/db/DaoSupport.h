#pragma once

#include "core/db/ChangeHub.h"
#include "core/db/DBHelper.h"
#include "core/model/RowDecoder.h"

#include <QCoroTask>

#include <optional>

namespace tarnwick {

// The statements every data-access object shares, over the one connection of DBHelper. Rows
// are decoded into records on the database worker, so the UI thread receives finished records.
class DaoSupport
{
public:
    template <typename R> static QList<R> decodeRows(const ResultSet &rows)
    {
        QList<R> records;
        if (rows.isEmpty()) {
            return records;
        }
        const RowDecoder<R> decoder(rows.columns());
        records.reserve(rows.rowCount());
        for (int r = 0; r < rows.rowCount(); ++r) {
            records.append(decoder.decode(rows.row(r)));
        }
        return records;
    }

    // Every row of the statement as a record.
    template <typename R> static QCoro::Task<QList<R>> queryList(QString sql, QList<FieldValue> args = {})
    {
        std::shared_ptr<Database> db = co_await DBHelper::getDB();
        std::function<QList<R>(SqlConnection &)> job
            = [sql = std::move(sql), args = std::move(args)](
                  SqlConnection &c) { return decodeRows<R>(c.query(sql, args)); };
        QCoro::Task<QList<R>> task = db->run(std::move(job));
        co_return co_await task;
    }

    // The first row of the statement as a record, none without rows.
    template <typename R>
    static QCoro::Task<std::optional<R>> queryFirst(QString sql, QList<FieldValue> args = {})
    {
        QCoro::Task<QList<R>> task = queryList<R>(std::move(sql), std::move(args));
        const QList<R> records = co_await task;
        co_return records.isEmpty() ? std::nullopt : std::optional<R>(records.first());
    }

    // INSERT OR IGNORE of a row: the new row number, 0 when a unique column made the engine
    // skip it.
    static QCoro::Task<qint64> insertIgnore(QString table, FieldMap row);
    // UPDATE of every column of `row` where `where` holds: the rows changed.
    static QCoro::Task<int> update(QString table, FieldMap row, QString where, QList<FieldValue> whereArgs);
    static QCoro::Task<int> remove(QString table, QString where = {}, QList<FieldValue> whereArgs = {});
    // Gives the rows of nobody (userId -1) to `userId`; only that column changes.
    static QCoro::Task<int> updateUserId(QString table, qint64 userId);
    // The first column of the first row as an integer; 0 without rows or without a value.
    static QCoro::Task<qint64> firstInteger(QString sql, QList<FieldValue> args = {});

    // The statement text and arguments of the INSERT OR IGNORE of a row.
    static void addInsertIgnore(Batch &batch, const QString &table, const FieldMap &row);
};

} // namespace tarnwick
