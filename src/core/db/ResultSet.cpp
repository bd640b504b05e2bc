/*
 * Resolves column names to positions in a flat run of values, so the lookups by name rest on one
 * linear search and the row count is worked out once, when the rows are handed over.
 */
#include "core/db/ResultSet.h"

namespace tarnwick {

ResultSet::ResultSet(FieldMap::Keys columns, std::vector<FieldValue> values)
    : m_columns(std::move(columns))
    , m_values(std::move(values))
{
    // Six values under three columns make two rows; without columns the count is 0, which also
    // avoids dividing by zero.
    m_rowCount = m_columns.isEmpty() ? 0 : static_cast<int>(m_values.size() / std::size_t(m_columns.size()));
}

QStringList ResultSet::columnNames() const
{
    QStringList names;
    names.reserve(m_columns.size());
    for (const QByteArray &c : m_columns) {
        names.append(QString::fromUtf8(c));
    }
    return names;
}

int ResultSet::columnIndex(QByteArrayView name) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (QByteArrayView(m_columns.at(c)) == name) {
            return c;
        }
    }
    return -1;
}

const FieldValue &ResultSet::value(int row, QByteArrayView name) const
{
    // A static null outlives the call, so a reference to it can be returned.
    static const FieldValue none;
    const int column = columnIndex(name);
    return column < 0 ? none : at(row, column);
}

FieldMap ResultSet::rowMap(int row) const
{
    const FieldValue *first = this->row(row);
    return FieldMap(m_columns, QList<FieldValue>(first, first + m_columns.size()));
}

} // namespace tarnwick
