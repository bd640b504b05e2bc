#pragma once

#include "core/db/SqlBuilder.h"

#include <memory>
#include <vector>

namespace tarnwick {

// Statements collected to run as one transaction: Database::commit runs BEGIN, each statement
// in the order added, COMMIT; the first failing statement rolls the whole batch back. A Batch
// is a handle: copies add to the same list.
class Batch
{
public:
    struct Operation
    {
        QString sql;
        QList<DbValue> args;
        bool isInsert = false;
    };

    Batch();

    void rawInsert(const QString &sql, const QList<DbValue> &args = {});
    void rawUpdate(const QString &sql, const QList<DbValue> &args = {});
    void rawDelete(const QString &sql, const QList<DbValue> &args = {});
    void execute(const QString &sql, const QList<DbValue> &args = {});
    void insert(const QString &table, const ColumnValues &values,
        ConflictAlgorithm conflict = ConflictAlgorithm::None);
    void update(const QString &table, const ColumnValues &values, const QString &where,
        const QList<DbValue> &whereArgs = {});
    void remove(const QString &table, const QString &where = {}, const QList<DbValue> &whereArgs = {});

    int size() const { return static_cast<int>(m_operations->size()); }
    const std::vector<Operation> &operations() const { return *m_operations; }

private:
    std::shared_ptr<std::vector<Operation>> m_operations;
};

} // namespace tarnwick
