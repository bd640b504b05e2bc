#pragma once

#include "core/db/ResultSet.h"
#include "core/model/RowDecoder.h"
#include "core/model/TodoWithCategory.h"

namespace tarnwick {

// Decodes the rows of the joined task statements into TodoWithCategory. The task is the whole
// row; the category comes from the columns "c_<field>", the key-task mark from "f_<field>" (or
// the bare field name where the statement leaves it unaliased), and the tags from one column
// holding a JSON array with one array per tag, its values in the order of `tagFields`. JSON
// keeps every title intact, whatever characters it holds; a tag met twice is kept once.
class JoinedTodoReader
{
public:
    enum class NoTags { Absent, EmptyList };

    JoinedTodoReader(const ResultSet &rows, QList<QByteArray> tagFields, NoTags noTags);

    // Throws RecordDecodeError when a part does not fit its record.
    TodoWithCategory read(int row) const;

    // The column that carries the tags.
    static constexpr const char *kTagsColumn = "tagsJson";

private:
    struct Part
    {
        FieldMap::Keys keys;
        QList<int> columns;
        int presence = -1; // the column whose value says whether the part exists
    };
    template <typename R> Part partOf(const char *prefix, const char *presenceField, bool bareFallback) const;
    static FieldMap mapOf(const Part &part, const FieldValue *row);
    std::optional<QList<Tag>> tagsOf(const FieldValue &json) const;

    const ResultSet &m_rows;
    RowDecoder<Todo> m_todo;
    Part m_category;
    Part m_trob;
    FieldMap::Keys m_tagKeys;
    int m_tagsColumn;
    NoTags m_noTags;
};

} // namespace tarnwick
