#include "core/sync/SyncEntityDesc.h"

#include "core/model/CategoryEntity.h"
#include "core/model/CoreDataTemplate.h"
#include "core/model/Summary.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/model/Tomato.h"
#include "core/model/Trob.h"
#include "core/sync/SyncRecordRules.h"

#include <algorithm>

namespace tarnwick {

namespace {
template <typename R> FieldMap normalizeAs(const FieldMap &row)
{
    return R::fromJson(row).toJson();
}

const QString kChangedRule = SyncRecordRules::waitsForUploadSql(QStringLiteral("r"));

// A record of the `parent` type (alias p) with the text id `r.column` that the record waits for
// (SyncRecordRules::unsentParentSql); sample data never goes, so nothing waits for it.
QString unsentParent(const SyncEntityDesc &parent, const QByteArray &column)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE p.%2 = r.%3 AND p.userId = r.userId AND %4%5)")
        .arg(parent.table, QString::fromLatin1(parent.idField), QString::fromLatin1(column),
            SyncRecordRules::unsentParentSql(parent, QStringLiteral("p")),
            parent.table == QLatin1String("Tag") ? QString() : QStringLiteral(" AND p.isSample = 0"));
}

// The record of the `parent` type with the text id `r.column` is named but not held here (alias g).
QString parentGone(const SyncEntityDesc &parent, const QByteArray &column)
{
    return QStringLiteral(
        "(r.%3 != '' AND NOT EXISTS (SELECT 1 FROM %1 g WHERE g.%2 = r.%3 AND g.userId = r.userId))")
        .arg(parent.table, QString::fromLatin1(parent.idField), QString::fromLatin1(column));
}

// The parent rules of every type, from the parents it names: a parent of its own type goes in an
// earlier request of the same run, and the record waits for its answer; one of another (earlier)
// type must already be there. A record of a type that keeps its deletions as tombstones (a task)
// leaves this device only when it never reached the server (a creation given up, a new record
// removed), when the user no longer sees it (a lost shared list) or when the server removed it
// outright. A new link or mark naming such a record this device no longer holds (made while the
// record's creation was being given up) means nothing there and would be refused for want of its
// parent: it is settled here like a deletion the server never saw, so nothing goes up naming the
// record that left.
void makeParentRules(QList<SyncEntityDesc> &list)
{
    for (SyncEntityDesc &desc : list) {
        QStringList gone;
        for (const SyncEntityDesc::ParentRef &ref : desc.parents) {
            const auto parent = std::find_if(list.cbegin(), list.cend(),
                [&ref](const SyncEntityDesc &d) { return d.entityType == ref.entityType; });
            Q_ASSERT(parent != list.cend());
            const QString rule = unsentParent(*parent, ref.field);
            if (ref.entityType == desc.entityType) {
                desc.parentField = ref.field;
                desc.parentUnsentRule = rule;
            } else {
                desc.parentWaitRule
                    += (desc.parentWaitRule.isEmpty() ? QString() : QStringLiteral(" OR ")) + rule;
                if (parent->keepsTombstone) {
                    gone.append(parentGone(*parent, ref.field));
                }
            }
        }
        if (desc.drop != SyncEntityDesc::Drop::None && !gone.isEmpty()) {
            desc.dropRule
                = QStringLiteral("(%1) OR (%2 AND (%3))")
                      .arg(desc.dropRule, SyncRecordRules::neverStoredSql(desc, QStringLiteral("r"), false),
                          gone.join(QStringLiteral(" OR ")));
        }
    }
}

QList<SyncEntityDesc> makeDescriptions()
{
    using D = SyncEntityDesc;
    QList<D> list;
    list.append(D {
        .entityType = QStringLiteral("category"),
        .table = QStringLiteral("Category"),
        .idField = "categoryIndexId",
        .stream = ChangeHub::Table::Category,
        .warningName = QStringLiteral("清单"),
        .dialogLabel = QStringLiteral("分类"),
        .clientIdKeys = { QStringLiteral("categoryIndexId") },
        .serverIdKeys = { QStringLiteral("category_index_id"), QStringLiteral("categoryIndexId") },
        // Sample rows stay on this device.
        .selectRule = kChangedRule + QStringLiteral(" AND r.isSample = 0"),
        .parents = { { "parentIndexId", QStringLiteral("category") } },
        .drop = D::Drop::Tombstone,
        .order = D::Order::CategoryDepth,
        .keepsTombstone = true,
        .appliedFields = { "deleteTime", "ownerId" },
        .cursorKey = QStringLiteral("last_pull_rev_category_v2_20260204"),
        .ownerDefaultsToUser = true,
        .zeroUuid = true,
        .normalize = &normalizeAs<CategoryEntity>,
    });
    list.append(D {
        .entityType = QStringLiteral("todo"),
        .table = QStringLiteral("Todo"),
        .idField = "todoIndexId",
        .stream = ChangeHub::Table::Todo,
        .warningName = QStringLiteral("待办"),
        .dialogLabel = QStringLiteral("待办"),
        .clientIdKeys = { QStringLiteral("todoIndexId"), QStringLiteral("todo_index_id") },
        .serverIdKeys = { QStringLiteral("todo_index_id"), QStringLiteral("todoIndexId") },
        .selectRule = kChangedRule + QStringLiteral(" AND r.isSample = 0"),
        // Every deleted task is sent, also one the server never saw (there is no drop rule).
        .parents
        = { { "categoryIndexId", QStringLiteral("category") }, { "parentIndexId", QStringLiteral("todo") } },
        .order = D::Order::TodoOrder,
        .payload = D::Payload::Todo,
        .editMarksNewEdited = true,
        .keepsTombstone = true,
        .hasTrash = true,
        .appliedFields = { "deleteTime", "ownerId", "assignedToUserId", "assignedByUserId", "assignedTime" },
        .cursorKey = QStringLiteral("last_pull_rev_todo_v2_20260204"),
        .tolerantKeys = { "serverRev", "syncState", "deleteTime", "type" },
        .ownerDefaultsToUser = true,
        .zeroUuid = true,
        .normalize = &normalizeAs<Todo>,
    });
    list.append(D {
        .entityType = QStringLiteral("tag"),
        .table = QStringLiteral("Tag"),
        .idField = "tagIndexId",
        .stream = ChangeHub::Table::Tag,
        .warningName = QStringLiteral("标签"),
        .dialogLabel = QStringLiteral("标签"),
        .clientIdKeys = { QStringLiteral("tagIndexId") },
        .serverIdKeys = { QStringLiteral("tag_index_id"), QStringLiteral("tagIndexId") },
        .selectRule = kChangedRule,
        // A confirmed deletion removes the row: a kept tombstone would hold its title under the
        // table's unique titles, and the next tag of that title would be stored renamed.
        .drop = D::Drop::Remove,
        .cursorKey = QStringLiteral("last_pull_rev_tag_v2_20260204"),
        .normalize = &normalizeAs<Tag>,
    });
    list.append(D {
        .entityType = QStringLiteral("todo_tag"),
        .table = QStringLiteral("TodoTag"),
        .idField = "todoTagIndexId",
        .stream = ChangeHub::Table::TodoTag,
        .warningName = QStringLiteral("待办标签"),
        .dialogLabel = QStringLiteral("标签关联"),
        .clientIdKeys = { QStringLiteral("todoTagsIndexId") },
        .serverIdKeys = { QStringLiteral("todo_tags_index_id"), QStringLiteral("todoTagsIndexId") },
        .selectRule = kChangedRule,
        .parents = { { "todoIndexId", QStringLiteral("todo") }, { "tagIndexId", QStringLiteral("tag") } },
        .drop = D::Drop::Remove,
        .payload = D::Payload::TodoTag,
        .cursorKey = QStringLiteral("last_pull_rev_todo_tag_v2_20260204"),
        .normalize = &normalizeAs<TodoTag>,
    });
    list.append(D {
        .entityType = QStringLiteral("trob"),
        .table = QStringLiteral("Trob"),
        .idField = "trobIndexId",
        .stream = ChangeHub::Table::Trob,
        .warningName = QStringLiteral("Trob"),
        .dialogLabel = QStringLiteral("Trob"),
        .clientIdKeys = { QStringLiteral("trobIndexId") },
        .serverIdKeys = { QStringLiteral("trob_index_id"), QStringLiteral("trobIndexId") },
        // A key-task mark of a sample task points at a task the server never gets.
        .selectRule = kChangedRule
            + QStringLiteral(" AND r.isSample = 0 AND NOT EXISTS (SELECT 1 FROM Todo st WHERE "
                             "st.todoIndexId = r.todoIndexId AND st.isSample = 1)"),
        .parents = { { "todoIndexId", QStringLiteral("todo") } },
        .drop = D::Drop::Remove,
        .cursorKey = QStringLiteral("last_pull_rev_trob_v2_20260204"),
        .downloadDefaults = FieldMap({ "trobType" }, { FieldValue(0) }),
        .normalize = &normalizeAs<Trob>,
    });
    list.append(D {
        .entityType = QStringLiteral("summary"),
        .table = QStringLiteral("Summary"),
        .idField = "summaryIndexId",
        .stream = ChangeHub::Table::Summary,
        .warningName = QStringLiteral("总结"),
        .dialogLabel = QStringLiteral("总结"),
        .clientIdKeys = { QStringLiteral("summaryIndexId") },
        .serverIdKeys = { QStringLiteral("summary_index_id"), QStringLiteral("summaryIndexId") },
        .selectRule = kChangedRule,
        .drop = D::Drop::Remove,
        .cursorKey = QStringLiteral("last_pull_rev_summary_v2_20260204"),
        .normalize = &normalizeAs<Summary>,
    });
    list.append(D {
        .entityType = QStringLiteral("template"),
        .table = QStringLiteral("Template"),
        .idField = "templateIndexId",
        .stream = ChangeHub::Table::Template,
        .warningName = QStringLiteral("模板"),
        .dialogLabel = QStringLiteral("模板"),
        .clientIdKeys = { QStringLiteral("templateIndexId") },
        .serverIdKeys = { QStringLiteral("template_index_id"), QStringLiteral("templateIndexId") },
        // A template marked 1 is never sent.
        .selectRule = QStringLiteral("r.syncState IN (0, -1)"),
        .drop = D::Drop::Remove,
        .order = D::Order::ById,
        .appliedFields = { "deleteTime" },
        .cursorKey = QStringLiteral("last_pull_rev_template_v2_20260515"),
        .tombstoneYieldsToAnyRev = false,
        .normalize = &normalizeAs<CoreDataTemplate>,
    });
    list.append(D {
        .entityType = QStringLiteral("tomato"),
        .table = QStringLiteral("Tomato"),
        .idField = "tomatoIndexId",
        .stream = ChangeHub::Table::Tomato,
        .warningName = QStringLiteral("番茄钟"),
        .dialogLabel = QStringLiteral("番茄钟"),
        .clientIdKeys = { QStringLiteral("tomatoIndexId"), QStringLiteral("tomato_index_id") },
        .serverIdKeys = { QStringLiteral("tomato_index_id"), QStringLiteral("tomatoIndexId") },
        .selectRule = kChangedRule,
        // Deleted focus records are removed here and never sent, whatever the server saw.
        .dropRule = QStringLiteral("r.syncState = -1"),
        .drop = D::Drop::Remove,
        .alwaysUpsert = true,
        .normalize = &normalizeAs<Tomato>,
    });
    // A deletion the server never saw is settled here by every type that drops one (the focus
    // records' rule, every deletion, stands as written).
    for (SyncEntityDesc &desc : list) {
        if (desc.drop != D::Drop::None && desc.dropRule.isEmpty()) {
            desc.dropRule = SyncRecordRules::neverSeenDeletionSql(desc, QStringLiteral("r"));
        }
    }
    makeParentRules(list);
    return list;
}
} // namespace

const QList<SyncEntityDesc> &SyncEntityDesc::all()
{
    static const QList<SyncEntityDesc> descriptions = makeDescriptions();
    return descriptions;
}

const QList<const SyncEntityDesc *> &SyncEntityDesc::downloaded()
{
    static const QList<const SyncEntityDesc *> types = [] {
        QList<const SyncEntityDesc *> list;
        for (const char *type : { "category", "todo", "tag", "todo_tag", "trob", "summary", "template" }) {
            list.append(byType(QString::fromLatin1(type)));
        }
        return list;
    }();
    return types;
}

const SyncEntityDesc *SyncEntityDesc::byType(const QString &entityType)
{
    for (const SyncEntityDesc &desc : all()) {
        if (desc.entityType == entityType) {
            return &desc;
        }
    }
    return nullptr;
}

QString SyncEntityDesc::unsentRule() const
{
    QString rule = QStringLiteral("(%1)").arg(selectRule);
    if (!dropRule.isEmpty()) {
        rule += QStringLiteral(" AND NOT (%1)").arg(dropRule);
    }
    return rule;
}

} // namespace tarnwick
