#include "core/tasks/TaskFieldEdits.h"

#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/tasks/CoreDataService.h"
#include "core/tasks/TaskServiceSupport.h"
#include "core/toolkit/ToastUtil.h"

namespace tarnwick {

using namespace taskservice;

// Each awaited call is held in a named task first (see TaskServiceSupport.h on g++ 12).

QCoro::Task<int> TaskFieldEdits::changeType(
    Todo record, std::optional<CategoryEntity> category, CoreDataType type)
{
    QCoro::Task<bool> gating = m_service.ensureCanWriteTodoOrToast(record);
    if (!co_await gating) {
        co_return 0;
    }
    const QString target = category ? category->categoryIndexId : QString();
    QCoro::Task<bool> checkingFamily = m_service.ensureCategoryFamilyAllowedOrToast(record, target);
    if (!co_await checkingFamily) {
        co_return 0;
    }
    Todo converted = record.copyWith({ .categoryIndexId = target, .type = static_cast<qint64>(type) });
    if (record.type == static_cast<qint64>(CoreDataType::todo)) {
        converted.parentIndexId = QString();
    }
    // Only the item itself changes: its sub-tasks keep pointing at it and stay in their list.
    QCoro::Task<int> saving = saveEdit(converted);
    co_return co_await saving;
}

QCoro::Task<int> TaskFieldEdits::changeImportantLevel(Todo record, qint64 level)
{
    QCoro::Task<bool> gating = m_service.ensureCanWriteTodoOrToast(record);
    if (!co_await gating) {
        co_return 0;
    }
    const Todo edited = record.copyWith({ .importantLevel = level });
    QCoro::Task<int> saving = saveEdit(edited);
    co_return co_await saving;
}

QCoro::Task<int> TaskFieldEdits::pinToTop(Todo record, bool pinned)
{
    QCoro::Task<bool> gating = m_service.ensureCanWriteTodoOrToast(record);
    if (!co_await gating) {
        co_return 0;
    }
    const Todo edited = record.copyWith({ .top = pinned ? 1 : 0 });
    QCoro::Task<int> saving = saveEdit(edited);
    co_return co_await saving;
}

QCoro::Task<int> TaskFieldEdits::changeExpanded(Todo record, bool expanded)
{
    // A view state of this device: no list needs rebuilding (the row already shows it) and no
    // upload is asked for; the stamped row goes up with the next upload run. The flag goes onto
    // the row as stored when it is written, not as the caller shows it: a list may show a
    // completion that is still being written, and a download may land meanwhile; neither may be
    // stored over.
    const int flag = expanded ? 1 : 0;
    QCoro::Task<int> writing = repository().editStored(
        record.todoIndexId,
        [flag](Todo stored) {
            stored.expanded = flag;
            return stored;
        },
        false);
    co_return co_await writing;
}

QCoro::Task<void> TaskFieldEdits::updateTodoAssignedTo(qint64 assigneeUserId, Todo record)
{
    const qint64 userId = currentUserId();
    if (userId <= 0) {
        ToastUtil::showWarning(QStringLiteral("未登录，无法指派"));
        co_return;
    }
    if (record.todoIndexId.isEmpty()) {
        ToastUtil::showWarning(QStringLiteral("待办尚未创建，无法指派"));
        co_return;
    }
    if (userId != record.ownerId) {
        ToastUtil::showWarning(QStringLiteral("仅创建者可修改指派"));
        co_return;
    }
    const Todo edited = record.copyWith({ .assignedToUserId = assigneeUserId });
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    if (deviceId.isEmpty()) {
        QCoro::Task<int> writing = repository().update(edited, true);
        if ((co_await writing) > 0) {
            ToastUtil::showWarning(QStringLiteral("设备信息异常，暂无法同步指派"));
        }
        co_return;
    }
    // The assignee goes into the task's pending mutation: an ordinary edit of a task the server
    // knows never sends "assignedToUserId", so the key in the pending payload is what carries the
    // assignment (and keeps it through later merges) until it has been applied. The task and its
    // pending row are written in one transaction: apart, an end of the process between the two
    // would leave the task assigned here with nothing to send it, and its next download would
    // quietly take the assignment back.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch write = db->batch();
    QCoro::Task<Todo> joining = repository().joinUpdate(edited, write);
    const Todo row = co_await joining;
    QJsonObject payload = SyncV2PendingIntentService::todoJsonForUpload(row);
    payload.insert(QStringLiteral("assignedToUserId"), row.assignedToUserId);
    std::optional<SyncV2PendingMutationDao::Intent> intent = SyncV2PendingMutationDao::Intent::make(
        QStringLiteral("upsert"), row.serverRev >= 1 ? std::optional(row.serverRev) : std::nullopt, deviceId,
        row.todoIndexId, kTodo, payload, userId);
    if (!intent) {
        co_return;
    }
    QCoro::Task<QString> writing
        = SyncV2PendingMutationDao::instance().writeAndMergePendingIntent(std::move(write), std::move(*intent));
    if ((co_await writing).isEmpty()) {
        // The task is gone: nothing was written.
        co_return;
    }
    repository().refreshStream();
    SyncV2All::startPushTask();
}

QCoro::Task<int> TaskFieldEdits::saveEdit(Todo edited)
{
    QCoro::Task<int> writing = repository().update(edited, true);
    const int changed = co_await writing;
    if (changed > 0 && !edited.todoIndexId.isEmpty()) {
        QCoro::Task<void> queuing = intents().enqueueUpsert(edited.todoIndexId, kTodo);
        co_await queuing;
        SyncV2All::startPushTask();
    }
    co_return changed;
}

} // namespace tarnwick
