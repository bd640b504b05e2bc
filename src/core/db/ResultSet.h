#pragma once

#include "core/model/FieldMap.h"
#include "core/model/FieldValue.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tarnwick {

// The rows of one query: the column names once, then the values row after row, so a row is a
// contiguous run of values (what RowDecoder reads). A name the statement yields twice resolves
// to its first column.
class ResultSet
{
public:
    ResultSet() = default;
    ResultSet(FieldMap::Keys columns, std::vector<FieldValue> values);

    const FieldMap::Keys &columns() const { return m_columns; }
    QStringList columnNames() const;
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }

    // -1 when the statement has no column of that name.
    int columnIndex(QByteArrayView name) const;
    const FieldValue &at(int row, int column) const
    {
        return m_values[std::size_t(row) * m_columns.size() + column];
    }
    // The first value of a row; the others follow in column order.
    const FieldValue *row(int row) const { return &m_values[std::size_t(row) * m_columns.size()]; }
    // The value of the named column; null when the column does not exist.
    const FieldValue &value(int row, QByteArrayView name) const;
    // One row as a map, for a record's fromJson.
    FieldMap rowMap(int row) const;

private:
    FieldMap::Keys m_columns;
    std::vector<FieldValue> m_values;
    int m_rowCount = 0;
};

} // namespace tarnwick
