#include "core/sync/ParentPlacement.h"

#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"

namespace tarnwick {

namespace {
// The placing of the record `row` of `desc`'s type; `stored` is its row before the write, none for
// a new record. A parent field is left empty, as a give-up leaves it, while it still names the
// parent the write set and no record of the user's by that id is anything but gone for good.
int addPlacing(
    Batch &batch, const SyncEntityDesc &desc, const FieldMap &row, const std::optional<FieldMap> &stored)
{
    const QString id = row.value(desc.idField).text();
    int added = 0;
    for (const SyncEntityDesc::ParentRef &ref : desc.parents) {
        const QString parentId = row.value(ref.field).text();
        if (id.isEmpty() || parentId.isEmpty() || (stored && stored->value(ref.field).text() == parentId)) {
            continue;
        }
        const SyncEntityDesc &parent = *SyncEntityDesc::byType(ref.entityType);
        const QString field = QString::fromLatin1(ref.field);
        batch.executeLast(
            QStringLiteral("UPDATE %1 SET %2 = '' WHERE %3 = ? AND %2 = ? AND NOT EXISTS (SELECT 1 "
                           "FROM %4 p WHERE p.%5 = %1.%2 AND p.userId = %1.userId AND %6)")
                .arg(desc.table, field, QString::fromLatin1(desc.idField), parent.table,
                    QString::fromLatin1(parent.idField),
                    SyncRecordRules::notGoneForGoodSql(parent, QStringLiteral("p"))),
            { id, parentId });
        ++added;
    }
    return added;
}

template <typename Record>
int placeAs(Batch &batch, const QString &entityType, const Record &row, const std::optional<Record> &stored)
{
    return addPlacing(batch, *SyncEntityDesc::byType(entityType), row.toJson(),
        stored ? std::optional<FieldMap>(stored->toJson()) : std::nullopt);
}
} // namespace

int ParentPlacement::addTo(Batch &batch, const Todo &row, const std::optional<Todo> &stored)
{
    return placeAs(batch, QStringLiteral("todo"), row, stored);
}

int ParentPlacement::addTo(
    Batch &batch, const CategoryEntity &row, const std::optional<CategoryEntity> &stored)
{
    return placeAs(batch, QStringLiteral("category"), row, stored);
}

} // namespace tarnwick
