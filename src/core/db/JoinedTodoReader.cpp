#include "core/db/JoinedTodoReader.h"

#include "core/model/RecordDecodeError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace tarnwick {

JoinedTodoReader::JoinedTodoReader(const ResultSet &rows, QList<QByteArray> tagFields, NoTags noTags)
    : m_rows(rows)
    , m_todo(rows.columns())
    , m_tagKeys(std::move(tagFields))
    , m_tagsColumn(rows.columnIndex(kTagsColumn))
    , m_noTags(noTags)
{
    m_category = partOf<CategoryEntity>("c_", "categoryIndexId", false);
    m_trob = partOf<Trob>("f_", "trobIndexId", true);
}

template <typename R>
JoinedTodoReader::Part JoinedTodoReader::partOf(
    const char *prefix, const char *presenceField, bool bareFallback) const
{
    Part part;
    R::visitFields([&](QLatin1StringView name, auto) {
        const QByteArray field(name.data(), name.size());
        int column = m_rows.columnIndex(QByteArray(prefix) + field);
        // Columns of the mark that a statement leaves unaliased; the task has no such columns.
        if (column < 0 && bareFallback && (field == "trobIndexId" || field == "trobType")) {
            column = m_rows.columnIndex(field);
        }
        if (column >= 0) {
            part.keys.append(field);
            part.columns.append(column);
            if (field == presenceField) {
                part.presence = column;
            }
        }
    });
    return part;
}

FieldMap JoinedTodoReader::mapOf(const Part &part, const FieldValue *row)
{
    QList<FieldValue> values;
    values.reserve(part.columns.size());
    for (int column : part.columns) {
        values.append(row[column]);
    }
    return FieldMap(part.keys, std::move(values));
}

std::optional<QList<Tag>> JoinedTodoReader::tagsOf(const FieldValue &json) const
{
    QList<Tag> tags;
    if (json.isText()) {
        const QJsonArray array = QJsonDocument::fromJson(json.text().toUtf8()).array();
        QSet<QString> seen;
        for (const QJsonValue &entry : array) {
            const QJsonArray parts = entry.toArray();
            QList<FieldValue> values;
            values.reserve(m_tagKeys.size());
            for (int i = 0; i < m_tagKeys.size(); ++i) {
                values.append(FieldValue::fromJson(parts.at(i)));
            }
            Tag tag = Tag::fromJson(FieldMap(m_tagKeys, std::move(values)));
            if (!seen.contains(tag.tagIndexId)) {
                seen.insert(tag.tagIndexId);
                tags.append(std::move(tag));
            }
        }
    }
    if (tags.isEmpty() && m_noTags == NoTags::Absent) {
        return std::nullopt;
    }
    return tags;
}

TodoWithCategory JoinedTodoReader::read(int row) const
{
    const FieldValue *values = m_rows.row(row);
    TodoWithCategory joined { .todo = m_todo.decode(values) };
    if (m_category.presence >= 0 && !values[m_category.presence].isNull()) {
        joined.category = CategoryEntity::fromJson(mapOf(m_category, values));
    }
    joined.tagList = tagsOf(m_tagsColumn >= 0 ? values[m_tagsColumn] : FieldValue());
    if (m_trob.presence >= 0 && !values[m_trob.presence].isNull()) {
        joined.trob = Trob::fromJson(mapOf(m_trob, values));
    }
    return joined;
}

} // namespace tarnwick
