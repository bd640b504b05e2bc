/*
 * Merges a history snapshot into the stored item and saves the result. restoreToSnapshot loads the
 * item, overlays the snapshot on a copy, then corrects that copy: first the category, then the
 * parent, then the assignee, each compared with the untouched stored item. Saving takes one of two
 * routes, depending on whether the assignee changes and the viewer owns the item. Toasts about the
 * outcome come after the save, and exceptions derived from std::exception end as an error toast
 * and false.
 */
#include "core/conflicts/TodoHistoryRestore.h"

#include "core/base/SpUtil.h"
#include "core/conflicts/SyncConflictDiffUtil.h"
#include "core/db/CategoryDao.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/ToastUtil.h"

#include <cmath>
#include <stdexcept>

namespace tarnwick {

namespace {

bool restoreIsAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

} // namespace

QString TodoHistoryRestore::snapshotAsString(
    const QJsonObject &snapshot, const QString &key, const QString &current)
{
    const QJsonValue value = snapshot.value(key);
    return restoreIsAbsent(value) ? current : SyncConflictDiffUtil::textForm(value);
}

// Accepts a JSON number or a string holding a whole decimal number: " 12 " gives 12, while "12.5",
// an empty string or a boolean keeps the current value.
qint64 TodoHistoryRestore::snapshotAsInt(const QJsonObject &snapshot, const QString &key, qint64 current)
{
    const QJsonValue value = snapshot.value(key);
    if (value.isDouble()) {
        return SyncConflictDiffUtil::asInt(value, current);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? parsed : current;
    }
    return current;
}

Todo TodoHistoryRestore::applyTodoHistorySnapshot(const Todo &current, const QJsonObject &snapshot)
{
    Todo restored = current;
    // Each field is both the fallback and the target, so a key the snapshot lacks leaves the field
    // as it was.
    const auto text = [&snapshot](QString &field, const char *key) {
        field = snapshotAsString(snapshot, QString::fromLatin1(key), field);
    };
    const auto integer = [&snapshot](qint64 &field, const char *key) {
        field = snapshotAsInt(snapshot, QString::fromLatin1(key), field);
    };
    text(restored.title, "title");
    text(restored.content, "content");
    text(restored.subImages, "subImages");
    text(restored.todoNoticeList, "todoNoticeList");
    text(restored.categoryIndexId, "categoryIndexId");
    text(restored.parentIndexId, "parentIndexId");
    text(restored.groupIndexId, "groupIndexId");
    integer(restored.dateYear, "dateYear");
    integer(restored.dateMonth, "dateMonth");
    integer(restored.dateDay, "dateDay");
    integer(restored.timeHour, "timeHour");
    integer(restored.timeMinute, "timeMinute");
    integer(restored.dateYear2, "dateYear2");
    integer(restored.dateMonth2, "dateMonth2");
    integer(restored.dateDay2, "dateDay2");
    integer(restored.timeHour2, "timeHour2");
    integer(restored.timeMinute2, "timeMinute2");
    integer(restored.isAllDay, "isAllDay");
    integer(restored.isPeriod, "isPeriod");
    integer(restored.importantLevel, "importantLevel");
    integer(restored.repeatMode, "repeatMode");
    integer(restored.endMode, "endMode");
    integer(restored.endCount, "endCount");
    integer(restored.number, "number");
    text(restored.selectedWeeks, "selectedWeeks");
    text(restored.selectedMonths, "selectedMonths");
    text(restored.nextRepeatDates, "nextRepeatDates");
    integer(restored.archived, "archived");
    integer(restored.deprecated, "deprecated");
    // A text such as "7" is accepted here, but restoreToSnapshot checks the raw value again and
    // rejects an assignee that is not a number.
    integer(restored.assignedToUserId, "assignedToUserId");
    return restored;
}

QCoro::Task<bool> TodoHistoryRestore::restoreToSnapshot(
    QString todoIndexId, QJsonObject snapshot, qint64 displayVersion)
{
    try {
        const std::optional<Todo> stored
            = co_await coreDataOperations().queryCoreDataWithIndexId(todoIndexId);
        if (!stored) {
            ToastUtil::showError(QStringLiteral("未找到本地待办，无法恢复"));
            co_return false;
        }
        Todo restored = applyTodoHistorySnapshot(*stored, snapshot);

        // A version filed in a category or under a parent task this device does not hold (one the
        // user can no longer see) would move the item out of the user's sight: it keeps its place.
        bool keptPlace = false;
        // Looked up only when the category really changes; a blank id means no category to find
        // and is restored as it is.
        if (restored.categoryIndexId != stored->categoryIndexId
            && !restored.categoryIndexId.trimmed().isEmpty()) {
            const std::optional<CategoryEntity> category
                = co_await CategoryDao::instance().getCategoryWithIndexId(restored.categoryIndexId);
            if (!category || category->deleteTime != 0) {
                // The parent goes back together with the category, so the item does not end up in
                // its old category under the snapshot's parent. The parent check below then finds
                // no difference and is skipped.
                restored.categoryIndexId = stored->categoryIndexId;
                restored.parentIndexId = stored->parentIndexId;
                keptPlace = true;
            }
        }
        if (restored.parentIndexId != stored->parentIndexId && !restored.parentIndexId.trimmed().isEmpty()) {
            const std::optional<Todo> parent
                = co_await coreDataOperations().queryCoreDataWithIndexId(restored.parentIndexId);
            if (!parent) {
                // Only the parent is put back here; a category that passed the check above stays
                // restored.
                restored.parentIndexId = stored->parentIndexId;
                keptPlace = true;
            }
        }

        const QJsonValue assignee = snapshot.value(QLatin1String("assignedToUserId"));
        // Thrown before anything is written, so the stored item is unchanged when the handler
        // below shows the message.
        if (!restoreIsAbsent(assignee) && !assignee.isDouble()) {
            throw std::runtime_error("历史版本的指派人不是数字");
        }
        // Without an assignee in the snapshot, the overlay has kept the stored one, so target
        // equals it and the ordinary update is taken.
        const qint64 target = assignee.isDouble()
            ? SyncConflictDiffUtil::asInt(assignee, restored.assignedToUserId)
            : restored.assignedToUserId;
        const bool assigneeChanges = target != stored->assignedToUserId;
        const qint64 viewer = SpUtil::getInt(QStringLiteral("userId"), -1);
        // The lower bound keeps the -1 used for a missing userId from matching an item whose
        // ownerId is also -1.
        const bool isOwner = stored->ownerId >= 1 && stored->ownerId == viewer;

        CoreDataService &service = CoreDataService::instance();
        bool saved = false;
        if (assigneeChanges && isOwner) {
            // The assignment call stores the whole restored item with the new assignee; the write
            // gate runs first so that a refusal is seen here.
            restored.assignedToUserId = target;
            if (co_await service.ensureCanWriteTodoOrToast(restored)) {
                co_await service.updateTodoAssignedTo(target, restored);
                // The assignment call's outcome is judged by reading the item back: with target 7,
                // the restore counts as saved only if the stored assignee is now 7.
                const std::optional<Todo> after
                    = co_await coreDataOperations().queryCoreDataWithIndexId(todoIndexId);
                saved = after && after->assignedToUserId == target;
            }
        } else {
            // Reached when the assignee is unchanged or the viewer is not the owner. Putting the
            // stored assignee back lets the other fields be restored without touching the
            // assignment.
            restored.assignedToUserId = stored->assignedToUserId;
            saved = co_await service.update(restored) > 0;
            // The warning waits for a successful save, since it says that only the assignee was
            // skipped.
            if (saved && assigneeChanges) {
                ToastUtil::showWarning(QStringLiteral("仅创建者可恢复指派，已跳过指派字段"));
            }
        }
        // A refused save has been explained by the task services; it is no restore.
        if (!saved) {
            co_return false;
        }
        if (keptPlace) {
            ToastUtil::showWarning(QStringLiteral("该版本所在的清单或父任务在本机已不可见，已保留当前位置"));
        }
        ToastUtil::showSuccess(QStringLiteral("已恢复到版本 %1").arg(displayVersion));
        co_return true;
    } catch (const std::exception &error) {
        ToastUtil::showError(QStringLiteral("恢复失败：") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

} // namespace tarnwick
