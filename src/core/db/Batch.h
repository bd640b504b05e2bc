#pragma once

#include "core/db/SqlBuilder.h"

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick {

class SqlConnection;

// Statements collected to run as one transaction: Database::commit runs BEGIN, each statement
// in the order added, COMMIT; the first failing statement rolls the whole batch back. A Batch
// is a handle: copies add to the same list.
class Batch
{
public:
    // Work that runs on the connection at its place among the statements, inside the batch's
    // transaction: a write made from what is stored at that moment. It gives the rows it changed.
    using Step = std::function<qint64(SqlConnection &)>;

    struct Operation
    {
        QString sql;
        QList<FieldValue> args;
        bool isInsert = false;
        // Set for a step (add), which runs instead of a statement.
        Step step;

        // The statement's result (row number for an insert, changed rows otherwise) or the step's.
        qint64 runOn(SqlConnection &c) const;
    };

    Batch();

    void rawInsert(const QString &sql, const QList<FieldValue> &args = {});
    void rawUpdate(const QString &sql, const QList<FieldValue> &args = {});
    void rawDelete(const QString &sql, const QList<FieldValue> &args = {});
    void execute(const QString &sql, const QList<FieldValue> &args = {});
    void insert(
        const QString &table, const FieldMap &values, ConflictAlgorithm conflict = ConflictAlgorithm::None);
    void update(const QString &table, const FieldMap &values, const QString &where,
        const QList<FieldValue> &whereArgs = {});
    void remove(const QString &table, const QString &where = {}, const QList<FieldValue> &whereArgs = {});
    void add(Step step);
    // A statement or step that runs after every other one of the batch, whenever it was added: a
    // write that must see all the batch wrote (a record filed under one that the same batch
    // inserts later).
    void executeLast(const QString &sql, const QList<FieldValue> &args = {});
    void addLast(Step step);

    int size() const { return static_cast<int>(m_operations->size() + m_last->size()); }
    // Runs the statements in order on `c`, inside the caller's transaction (a job that writes
    // them beside statements of its own); the rows they changed.
    int runOn(SqlConnection &c) const;
    // The same, giving each statement's result (Operation::runOn) in the order they ran.
    QList<qint64> resultsOn(SqlConnection &c) const;

private:
    // Each statement in the order it runs: those added, then those added to run last.
    template <typename F> void forEach(F &&f) const
    {
        for (const std::vector<Operation> *ops : { m_operations.get(), m_last.get() }) {
            for (const Operation &op : *ops) {
                f(op);
            }
        }
    }

    std::shared_ptr<std::vector<Operation>> m_operations;
    std::shared_ptr<std::vector<Operation>> m_last;
};

} // namespace tarnwick
