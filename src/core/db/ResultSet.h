#pragma once

#include "core/db/DbValue.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace tarnwick {

// The rows of one query: the column names once, then the values row after row. A name that
// the statement yields twice resolves to its last column, as a row read into a map would.
class ResultSet
{
public:
    ResultSet() = default;
    ResultSet(QStringList columns, std::vector<DbValue> values);

    const QStringList &columns() const { return m_columns->names; }
    int columnCount() const { return static_cast<int>(m_columns->names.size()); }
    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }

    // -1 when the statement has no column of that name.
    int columnIndex(const QString &name) const;
    const DbValue &at(int row, int column) const
    {
        return m_values[static_cast<size_t>(row) * m_columns->names.size() + column];
    }
    // The value of the named column, no value when the column does not exist.
    const DbValue &value(int row, const QString &name) const;

private:
    struct Columns
    {
        QStringList names;
        QHash<QString, int> index;
    };
    std::shared_ptr<const Columns> m_columns = std::make_shared<Columns>();
    std::vector<DbValue> m_values;
    int m_rowCount = 0;
};

} // namespace tarnwick
