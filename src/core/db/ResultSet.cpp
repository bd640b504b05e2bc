#include "core/db/ResultSet.h"

namespace tarnwick {

ResultSet::ResultSet(QStringList columns, std::vector<DbValue> values)
    : m_values(std::move(values))
{
    auto cols = std::make_shared<Columns>();
    cols->names = std::move(columns);
    for (int i = 0; i < cols->names.size(); ++i) {
        cols->index.insert(cols->names.at(i), i);
    }
    m_rowCount = cols->names.isEmpty() ? 0 : static_cast<int>(m_values.size() / cols->names.size());
    m_columns = std::move(cols);
}

int ResultSet::columnIndex(const QString &name) const
{
    return m_columns->index.value(name, -1);
}

const DbValue &ResultSet::value(int row, const QString &name) const
{
    static const DbValue none;
    const int column = columnIndex(name);
    return column < 0 ? none : at(row, column);
}

} // namespace tarnwick
