#include "core/db/JoinedTodoReader.h"

#include "core/base/MemoryPolicy.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace tarnwick {

JoinedTodoReader::JoinedTodoReader(const FieldMap::Keys &columns, QList<QByteArray> tagFields, NoTags noTags)
    : m_todo(columns)
    , m_category(joinedRecordOf<CategoryEntity>(columns, "c_", "categoryIndexId", false))
    , m_trob(joinedRecordOf<Trob>(columns, "f_", "trobIndexId", true))
    , m_tag(tagFields)
    , m_tagFieldCount(tagFields.size())
    , m_tagsColumn(int(columns.indexOf(QByteArray(kTagsColumn))))
    , m_noTags(noTags)
{
}

JoinedTodoReader::JoinedTodoReader(const ResultSet &rows, QList<QByteArray> tagFields, NoTags noTags)
    : JoinedTodoReader(rows.columns(), std::move(tagFields), noTags)
{
    m_rows = &rows;
}

// The renamed list stays as long as the statement's, so an index in it is also an index into the
// row. With the prefix "c_", the columns title, c_title become "", "title", and the category's
// title is read from index 1.
template <typename R>
JoinedTodoReader::JoinedRecord<R> JoinedTodoReader::joinedRecordOf(
    const FieldMap::Keys &columns, QByteArrayView prefix, QByteArrayView presenceField, bool bareFallback)
{
    // The statement's columns as the part sees them: its own under their field names, the others
    // under no name.
    FieldMap::Keys renamed;
    renamed.reserve(columns.size());
    for (const QByteArray &column : columns) {
        renamed.append(column.startsWith(prefix) ? column.mid(prefix.size()) : QByteArray());
    }
    if (bareFallback) {
        // Columns of the mark that a statement leaves unaliased; the task has no such columns.
        for (const char *name : { "trobIndexId", "trobType" }) {
            const QByteArray field(name);
            const qsizetype bare = columns.indexOf(field);
            // A prefixed column wins; the bare one is used only when no f_ column gave the field.
            if (bare >= 0 && !renamed.contains(field)) {
                renamed[bare] = field;
            }
        }
    }
    // -1 when the statement lacks the column; read() then leaves the part unset.
    const int presence = int(renamed.indexOf(presenceField.toByteArray()));
    return JoinedRecord<R> { RowDecoder<R>(renamed), presence };
}

std::optional<QList<Tag>> JoinedTodoReader::tagsOf(const FieldValue &json) const
{
    constexpr qsizetype kKeptTagLists = 4096;
    // Any value but text counts as no tags; read() passes a default FieldValue when the statement
    // has no tags column.
    if (!json.isText()) {
        return decodeTags(QString());
    }
    const auto kept = m_tagLists.constFind(json.text());
    if (kept != m_tagLists.constEnd()) {
        return *kept;
    }
    std::optional<QList<Tag>> tags = decodeTags(json.text());
    // Once 4096 texts are kept, a new one is decoded for each row that has it, while the kept ones
    // still serve.
    if (m_tagLists.size() < kKeptTagLists) {
        m_tagLists.insert(json.text(), tags);
    }
    return tags;
}

std::optional<QList<Tag>> JoinedTodoReader::decodeTags(const QString &json) const
{
    QList<Tag> tags;
    if (!json.isEmpty()) {
        // Text that is not a JSON array gives an empty array here, hence no tags rather than an
        // error.
        const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
        tags.reserve(array.size());
        std::vector<FieldValue> values(static_cast<std::size_t>(m_tagFieldCount));
        for (const QJsonValue &entry : array) {
            const QJsonArray parts = entry.toArray();
            for (qsizetype i = 0; i < m_tagFieldCount; ++i) {
                values[std::size_t(i)] = FieldValue::fromJson(parts.at(i));
            }
            Tag tag = m_tag.decode(values.data());
            // A task holds a handful of tags: a scan beats hashing them.
            const bool seen = std::any_of(tags.cbegin(), tags.cend(),
                [&](const Tag &kept) { return kept.tagIndexId == tag.tagIndexId; });
            if (!seen) {
                tags.append(std::move(tag));
            }
        }
    }
    if (tags.isEmpty() && m_noTags == NoTags::Absent) {
        return std::nullopt;
    }
    return tags;
}

TodoWithCategory JoinedTodoReader::read(const FieldValue *values) const
{
    TodoWithCategory joined { .todo = m_todo.decode(values) };
    // A null presence column, as an outer join leaves when nothing matches, means no category.
    if (m_category.presence >= 0 && !values[m_category.presence].isNull()) {
        joined.category = m_category.decoder.decode(values);
    }
    joined.tagList = tagsOf(m_tagsColumn >= 0 ? values[m_tagsColumn] : FieldValue());
    if (m_trob.presence >= 0 && !values[m_trob.presence].isNull()) {
        joined.trob = m_trob.decoder.decode(values);
    }
    return joined;
}

// Needs the constructor that takes a ResultSet; the other leaves m_rows null.
TodoWithCategory JoinedTodoReader::read(int row) const
{
    return read(m_rows->row(row));
}

QList<TodoWithCategory> JoinedTodoReader::readAll(SqlConnection &db, const QString &sql,
    const QList<FieldValue> &args, const QList<QByteArray> &tagFields, NoTags noTags, qsizetype expectedRows,
    qint64 *decodingNs)
{
    QList<TodoWithCategory> result;
    result.reserve(expectedRows);
    MemoryPolicy::adviseHugePages(result.constData(), std::size_t(result.capacity()) * sizeof(TodoWithCategory));
    // Empty until the column callback runs, which must come before the first row.
    std::optional<JoinedTodoReader> reader;
    QElapsedTimer timer;
    db.queryRows(
        sql, args, [&](const FieldMap::Keys &columns) { reader.emplace(columns, tagFields, noTags); },
        [&](FieldValue *row) {
            if (decodingNs) {
                timer.start();
            }
            result.append(reader->read(row));
            if (decodingNs) {
                *decodingNs += timer.nsecsElapsed();
            }
        });
    return result;
}

} // namespace tarnwick
