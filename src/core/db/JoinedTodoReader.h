#pragma once

#include "core/db/ResultSet.h"
#include "core/db/SqlConnection.h"
#include "core/model/RowDecoder.h"
#include "core/model/TodoWithCategory.h"

#include <QHash>

namespace tarnwick {

// Decodes the rows of the joined task statements into TodoWithCategory. The task is the whole
// row; the category comes from the columns "c_<field>", the key-task mark from "f_<field>" (or
// the bare field name where the statement leaves it unaliased), and the tags from one column
// holding a JSON array with one array per tag, its values in the order of `tagFields`. JSON
// keeps every title intact, whatever characters it holds; a tag met twice is kept once.
//
// Each part's columns are looked up once, from the statement's column names; a row is then
// read by column index, so the reader works on a stepped row as well as on a whole ResultSet.
class JoinedTodoReader
{
public:
    enum class NoTags { Absent, EmptyList };

    JoinedTodoReader(const FieldMap::Keys &columns, QList<QByteArray> tagFields, NoTags noTags);
    // Reads rows of `rows`, which must outlive the reader.
    JoinedTodoReader(const ResultSet &rows, QList<QByteArray> tagFields, NoTags noTags);

    // One row: the statement's values in column order. Throws RecordDecodeError when a part does
    // not fit its record.
    TodoWithCategory read(const FieldValue *row) const;
    TodoWithCategory read(int row) const;

    // Steps the statement and reads each row as it comes, so the rows are never all held as
    // values; `expectedRows` are reserved up front (a hint: any number of rows may come). With
    // `decodingNs`, the nanoseconds spent decoding (not stepping) are added to it.
    static QList<TodoWithCategory> readAll(SqlConnection &db, const QString &sql,
        const QList<FieldValue> &args, const QList<QByteArray> &tagFields, NoTags noTags,
        qsizetype expectedRows = 0, qint64 *decodingNs = nullptr);

    // The column that carries the tags.
    static constexpr const char *kTagsColumn = "tagsJson";

private:
    // A part's decoder reads the statement's columns under the part's own field names; the
    // presence column's value says whether the part exists.
    template <typename R> struct JoinedRecord
    {
        RowDecoder<R> decoder;
        int presence = -1;
    };
    template <typename R>
    static JoinedRecord<R> joinedRecordOf(const FieldMap::Keys &columns, QByteArrayView prefix, QByteArrayView presenceField,
        bool bareFallback);
    std::optional<QList<Tag>> tagsOf(const FieldValue &json) const;
    std::optional<QList<Tag>> decodeTags(const QString &json) const;

    const ResultSet *m_rows = nullptr;
    RowDecoder<Todo> m_todo;
    JoinedRecord<CategoryEntity> m_category;
    JoinedRecord<Trob> m_trob;
    RowDecoder<Tag> m_tag;
    qsizetype m_tagFieldCount;
    int m_tagsColumn = -1;
    NoTags m_noTags;
    // Tasks share their sets of tags: each distinct tags text is decoded once, and every row
    // with it shares the one list. Bounded, so rows of all-different texts cost no more memory.
    mutable QHash<QString, std::optional<QList<Tag>>> m_tagLists;
};

} // namespace tarnwick
