/*
 * Collects statements and steps into two shared lists and later runs them on a connection, first
 * the ordinary list, then the one for last work. The table-level calls build SQL and pass it to
 * the raw ones, which queue an entry; nothing reaches the database until runOn or resultsOn is
 * called. Running neither opens a transaction nor empties the lists, so a second run repeats the
 * work.
 */
#include "core/db/Batch.h"

#include "core/db/SqlConnection.h"

namespace tarnwick {

// Both lists are created here, since the adding calls dereference them and copies of the batch
// share them.
Batch::Batch()
    : m_operations(std::make_shared<std::vector<Operation>>())
    , m_last(std::make_shared<std::vector<Operation>>())
{
}

void Batch::rawInsert(const QString &sql, const QList<FieldValue> &args)
{
    m_operations->push_back({ sql, args, true, {} });
}

void Batch::rawUpdate(const QString &sql, const QList<FieldValue> &args)
{
    m_operations->push_back({ sql, args, false, {} });
}

void Batch::rawDelete(const QString &sql, const QList<FieldValue> &args)
{
    m_operations->push_back({ sql, args, false, {} });
}

void Batch::execute(const QString &sql, const QList<FieldValue> &args)
{
    m_operations->push_back({ sql, args, false, {} });
}

void Batch::insert(const QString &table, const FieldMap &values, ConflictAlgorithm conflict)
{
    rawInsert(SqlBuilder::insert(table, values, conflict), SqlBuilder::valuesOf(values));
}

void Batch::update(
    const QString &table, const FieldMap &values, const QString &where, const QList<FieldValue> &whereArgs)
{
    // The new values come before the WHERE arguments because the marks are bound by position.
    rawUpdate(SqlBuilder::update(table, values, where), SqlBuilder::valuesOf(values) + whereArgs);
}

void Batch::remove(const QString &table, const QString &where, const QList<FieldValue> &whereArgs)
{
    rawDelete(SqlBuilder::remove(table, where), whereArgs);
}

void Batch::add(Step step)
{
    m_operations->push_back({ {}, {}, false, std::move(step) });
}

void Batch::executeLast(const QString &sql, const QList<FieldValue> &args)
{
    m_last->push_back({ sql, args, false, {} });
}

void Batch::addLast(Step step)
{
    m_last->push_back({ {}, {}, false, std::move(step) });
}

qint64 Batch::Operation::runOn(SqlConnection &c) const
{
    if (step) {
        return step(c);
    }
    return isInsert ? c.insert(sql, args) : c.execute(sql, args);
}

// Inserts go through execute here, so each adds its changed rows to the sum, not its row number as
// in resultsOn.
int Batch::runOn(SqlConnection &c) const
{
    int changed = 0;
    forEach([&](const Operation &op) { changed += op.step ? int(op.step(c)) : c.execute(op.sql, op.args); });
    return changed;
}

QList<qint64> Batch::resultsOn(SqlConnection &c) const
{
    QList<qint64> results;
    results.reserve(size());
    forEach([&](const Operation &op) { results.append(op.runOn(c)); });
    return results;
}

} // namespace tarnwick
