#include "core/db/RecordUpdate.h"

#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlBuilder.h"

namespace tarnwick {

QString RecordUpdate::sql(const QString &table, const FieldMap &row, const QString &where)
{
    // Every column is set as SqlBuilder::update sets it, but for the server revision; the where
    // clauses of the record tables name their id columns only.
    QString text = SqlBuilder::update(table, row, QString());
    text.replace(
        QStringLiteral(" serverRev = ?"), QStringLiteral(" serverRev = MAX(IFNULL(serverRev, 0), ?)"));
    if (!where.isEmpty()) {
        text += QStringLiteral(" WHERE ") + where;
    }
    return text;
}

QCoro::Task<int> RecordUpdate::run(QString table, FieldMap row, QString where, QList<FieldValue> whereArgs)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QString text = sql(table, row, where);
    QCoro::Task<int> task = db->rawUpdate(std::move(text), SqlBuilder::valuesOf(row) + whereArgs);
    co_return co_await task;
}

void RecordUpdate::addTo(Batch &batch, const QString &table, const FieldMap &row, const QString &where,
    const QList<FieldValue> &whereArgs)
{
    batch.rawUpdate(sql(table, row, where), SqlBuilder::valuesOf(row) + whereArgs);
}

} // namespace tarnwick
