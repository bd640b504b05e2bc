#include "core/sync/ParentPlacement.h"

#include "core/categories/CategoryService.h"
#include "core/db/CategoryDao.h"
#include "core/db/SqlConnection.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"

#include <QSet>

namespace tarnwick {

namespace {
// The deepest chain of lists a walk up follows, as the root lookup does.
constexpr int kListWalkSteps = 32;

// The placing of the record `row` of `desc`'s type; `stored` is its row before the write, none for
// a new record. A parent field still naming the parent the write set (or, with Check::SetAndList,
// the list the record is filed in) is moved off it when no record of the user's by that id is
// anything but gone for good: a sub-task to the top level, a task or sub-list to listAfterOn.
int addPlacing(Batch &batch, const SyncEntityDesc &desc, const FieldMap &row, const std::optional<FieldMap> &stored,
    ParentPlacement::Check check)
{
    const QString id = row.value(desc.idField).text();
    int added = 0;
    for (const SyncEntityDesc::ParentRef &ref : desc.parents) {
        const QString parentId = row.value(ref.field).text();
        const bool isList = ref.entityType == QLatin1String("category");
        const bool set = !stored || stored->value(ref.field).text() != parentId;
        if (id.isEmpty() || parentId.isEmpty() || !(set || (isList && check == ParentPlacement::Check::SetAndList))) {
            continue;
        }
        const SyncEntityDesc &parent = *SyncEntityDesc::byType(ref.entityType);
        const QString field = QString::fromLatin1(ref.field);
        const QString idColumn = QString::fromLatin1(desc.idField);
        const QString goneSql
            = QStringLiteral("SELECT userId FROM %1 WHERE %2 = ? AND %3 = ? AND NOT EXISTS (SELECT 1 FROM %4 p "
                             "WHERE p.%5 = %1.%3 AND p.userId = %1.userId AND %6) LIMIT 1")
                  .arg(desc.table, idColumn, field, parent.table, QString::fromLatin1(parent.idField),
                      SyncRecordRules::notGoneForGoodSql(parent, QStringLiteral("p")));
        const QString moveSql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?").arg(desc.table, field, idColumn);
        batch.addLast([goneSql, moveSql, id, parentId, isList, ownType = desc.entityType == QLatin1String("category")](
                          SqlConnection &c) -> qint64 {
            const ResultSet gone = c.query(goneSql, { id, parentId });
            if (gone.isEmpty()) {
                return 0;
            }
            QString place = isList ? ParentPlacement::listAfterOn(c, parentId, gone.at(0, 0).integer()) : QString();
            if (ownType && place == id) {
                place.clear();
            }
            return c.execute(moveSql, { place, id, parentId });
        });
        ++added;
    }
    return added;
}

template <typename Record>
int placeAs(Batch &batch, const QString &entityType, const Record &row, const std::optional<Record> &stored,
    ParentPlacement::Check check)
{
    return addPlacing(batch, *SyncEntityDesc::byType(entityType), row.toJson(),
        stored ? std::optional<FieldMap>(stored->toJson()) : std::nullopt, check);
}
} // namespace

int ParentPlacement::addTo(Batch &batch, const Todo &row, const std::optional<Todo> &stored, Check check)
{
    return placeAs(batch, QStringLiteral("todo"), row, stored, check);
}

int ParentPlacement::addTo(
    Batch &batch, const CategoryEntity &row, const std::optional<CategoryEntity> &stored, Check check)
{
    return placeAs(batch, QStringLiteral("category"), row, stored, check);
}

QString ParentPlacement::listAfterOn(SqlConnection &c, const QString &listId, qint64 userId)
{
    static const SyncEntityDesc &lists = *SyncEntityDesc::byType(QStringLiteral("category"));
    const QString sql = QStringLiteral(
        "SELECT parentIndexId, syncState, deleteTime FROM Category WHERE categoryIndexId = ? AND userId = ? LIMIT 1");
    QSet<QString> visited;
    QString current = listId;
    // The list itself goes (or has gone) whatever its state; the walk looks above it.
    bool above = false;
    for (int steps = 0; steps < kListWalkSteps && !current.isEmpty() && !visited.contains(current); ++steps) {
        visited.insert(current);
        const ResultSet row = c.query(sql, { current, userId });
        if (row.isEmpty()) {
            return QString();
        }
        if (above && !SyncRecordRules::goneForGood(lists, row.at(0, 1).integer(), row.at(0, 2).integer())) {
            const QString root = CategoryDao::rootCategoryIndexIdOn(c, current);
            return CategoryService::isSharedRootOn(c, root, userId) ? current : QString();
        }
        above = true;
        current = row.at(0, 0).text();
    }
    return QString();
}

} // namespace tarnwick
