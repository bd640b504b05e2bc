#pragma once

#include "core/model/Record.h"

#include <QStringList>

#include <array>
#include <variant>

namespace tarnwick {

// Decodes many rows of one statement into records of type R without building a map per row:
// the columns of each field are looked up once, from the statement's column names, and every row
// is then read by column index. Same rules and errors as R::fromJson (columns that are not
// fields are ignored, a field without a column takes its default; for a name that occurs twice
// the first column is used).
//
//   RowDecoder<Todo> decoder(columnNames);           // once per statement
//   for (int row = 0; row < rowCount; ++row)
//       todos.append(decoder.decode(&values[row * columnCount]));   // throws RecordDecodeError
//
// A row is the statement's values in column order: FieldValue, or any
// std::variant<std::monostate, qint64, double, QString>.
template <typename R> class RowDecoder
{
public:
    explicit RowDecoder(const FieldMap::Keys &columns) { map([&](int i) { return QByteArrayView(columns.at(i)); }, columns.size()); }
    explicit RowDecoder(const QStringList &columns)
    {
        QList<QByteArray> utf8;
        utf8.reserve(columns.size());
        for (const QString &c : columns)
            utf8.append(c.toUtf8());
        map([&](int i) { return QByteArrayView(utf8.at(i)); }, utf8.size());
    }

    // The column that feeds field `fieldIndex` (declaration order), -1 when none does.
    int columnOf(int fieldIndex) const { return m_column[std::size_t(fieldIndex)]; }

    template <typename Value> R decode(const Value *row) const
    {
        R record;
        std::size_t field = 0;
        R::visitFields([&](QLatin1StringView name, auto member) {
            const int column = m_column[field++];
            if (column >= 0)
                recorddetail::decodeInto(record.*member, asFieldValue(row[column]), R::recordName, name);
        });
        return record;
    }

private:
    template <typename NameAt> void map(NameAt nameAt, qsizetype columnCount)
    {
        std::size_t field = 0;
        R::visitFields([&](QLatin1StringView name, auto) {
            int found = -1;
            for (qsizetype c = 0; c < columnCount && found < 0; ++c) {
                if (nameAt(int(c)) == QByteArrayView(name.data(), name.size()))
                    found = int(c);
            }
            m_column[field++] = found;
        });
    }

    static const FieldValue &asFieldValue(const FieldValue &value) { return value; }
    static FieldValue asFieldValue(const std::variant<std::monostate, qint64, double, QString> &value)
    {
        switch (value.index()) {
        case 1:
            return FieldValue(std::get<qint64>(value));
        case 2:
            return FieldValue(std::get<double>(value));
        case 3:
            return FieldValue(std::get<QString>(value));
        default:
            return FieldValue();
        }
    }

    std::array<int, R::fieldCount> m_column{};
};

} // namespace tarnwick
