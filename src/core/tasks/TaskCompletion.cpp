/*
 * Marks tasks completed or open again and carries repeat series forward. Completing writes the row
 * with its rule ended, lets copyTask build the next occurrence from the unchanged item, walks the
 * open sub-tasks, commits, and then posts the completion events; reopening climbs from the row
 * through its ancestors. A second path keeps the stored list of upcoming dates filled:
 * preCalculateNextRepeatDates computes it for new occurrences, for withRepeatDates and for the
 * top-up at start, which writes through batchUpdateRepeatTasksDates. After their writes,
 * completeTask, resetCompleteList and the top-up queue the ids and ask for an upload.
 */
#include "core/tasks/TaskCompletion.h"

#include "core/base/EventBus.h"
#include "core/base/LogUtil.h"
#include "core/calendar/FestivalUtil.h"
#include "core/categories/TodoTagService.h"
#include "core/db/DBHelper.h"
#include "core/sync/SyncV2All.h"
#include "core/tasks/CoreDataService.h"
#include "core/tasks/NextRepeatDates.h"
#include "core/tasks/TaskCompletedEvent.h"
#include "core/tasks/TaskServiceSupport.h"
#include "core/tasks/TaskWalks.h"
#include "core/tasks/TodoDates.h"
#include "core/toolkit/GenerateUtil.h"

#include <QDateTime>

namespace tarnwick {

using namespace taskservice;

namespace {

// Both fields are cleared together, so an open row carries no completion time. The repeat rule is
// left alone here; completeTask ends it itself before handing the row to the upward walk.
Todo reopened(const Todo &row)
{
    return row.copyWith({ .completeTime = 0, .complete = 0 });
}

// Used for log lines: 2025-03-08 becomes 2025-03-08T00:00:00.000, or the first valid moment of
// that day where the local clock skips midnight.
QString localDateTimeText(const QDate &date)
{
    return date.startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

// --- completing ---

QCoro::Task<int> TaskCompletion::completeTask(TodoWithCategory item, bool complete)
{
    // A refusal ends the call with 0 before a batch is opened, so nothing is written, announced or
    // queued.
    const bool allowed = co_await m_service.ensureCanWriteTodoOrToast(item.todo);
    if (!allowed) {
        co_return 0;
    }
    int result = 0;
    if (complete) {
        const std::shared_ptr<Database> db = co_await DBHelper::getDB();
        Batch batch = db->batch();
        const Todo written = item.todo.copyWith({ .completeTime = nowMs(), .complete = 1, .repeatMode = 0 });
        result = co_await repository().update(written, false, batch);
        // `item` goes in rather than `written`: nextOccurrence stops at once when repeatMode is 0,
        // so the completed copy would give no next occurrence.
        co_await copyTask(item, batch);
        // The task's own event comes first, holding its state before the completion; the walk
        // appends the sub-tasks behind it.
        QList<TaskCompletedEvent> events { TaskCompletedEvent { item.todo } };
        co_await completeSubTaskWalk(item.todo, &events);
        co_await db->commit(batch);
        // Announced only once everything is committed: the undo bar may take a completion back
        // at once, and it must read the completed rows, not the ones the commit would overwrite.
        for (const TaskCompletedEvent &event : events) {
            eventBus().post(event);
        }
    } else {
        // The walk writes the item (with its repeat rule ended, like a completion) and then its
        // ancestors, each once, so every write is stamped from the row as it stands.
        const Todo ended = item.todo.copyWith({ .repeatMode = 0 });
        result = co_await unCompleteParentTask(ended, false);
    }
    m_service.refreshStream();
    if (!item.todo.todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(item.todo.todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
    co_return result;
}

QCoro::Task<int> TaskCompletion::completeSubTask(Todo parent)
{
    // The walk fills this list through a pointer, which stays valid because this coroutine is
    // suspended with its locals alive until the walk is done.
    QList<TaskCompletedEvent> events;
    co_await completeSubTaskWalk(parent, &events);
    for (const TaskCompletedEvent &event : events) {
        eventBus().post(event);
    }
    co_return 0;
}

QCoro::Task<void> TaskCompletion::completeSubTaskWalk(Todo parent, QList<TaskCompletedEvent> *events)
{
    // The filter matches open rows that are neither archived nor abandoned, so a sub-task
    // completed earlier keeps its own completion time and raises no event.
    CoreDataQueryDTO filter { .userId = currentUserId(),
        .typeList = { 1 },
        .archiveStateList = { 0 },
        .deprecatedStateList = { 0 },
        .completeStateList = { 0 } };
    filter.syncStateList = kLiveStates;
    // A repeating sub-task completed with its parent keeps its rule and starts no next occurrence.
    const TaskWalks::Mark completed
        = [](const Todo &row) { return row.copyWith({ .completeTime = nowMs(), .complete = 1 }); };
    co_await TaskWalks::markDown(
        &m_service, parent, filter, completed, visitedFrom(parent.todoIndexId), [events](const Todo &child) {
            events->append(TaskCompletedEvent { child });
        });
}

QCoro::Task<int> TaskCompletion::unCompleteParentTask(Todo row, bool notify)
{
    // Starting from visitedNone() leaves the row itself to be written first, before the walk
    // climbs to its ancestors.
    const int changed = co_await TaskWalks::markUp(
        &m_service, std::move(row), reopened, visitedNone(), QStringLiteral("unCompleteParentTask"));
    if (notify) {
        m_service.refreshStream();
    }
    co_return changed;
}

QCoro::Task<int> TaskCompletion::resetCompleteList(QList<Todo> rows)
{
    // The repeat rule is left as stored: a reopened occurrence no longer repeats, and the
    // occurrence its completion made carries the series on.
    QStringList ids;
    for (const Todo &row : rows) {
        ids.append(row.todoIndexId);
        // Read again so that the reopening lands on the stored fields and not on those the
        // caller's list was showing.
        const std::optional<Todo> stored = co_await repository().queryCoreDataWithIndexId(row.todoIndexId);
        if (stored) {
            co_await repository().update(reopened(*stored), false);
        }
    }
    m_service.refreshStream();
    co_await intents().enqueueUpsertMany(ids, kTodo);
    SyncV2All::startPushTask();
    co_return 1;
}

// --- repeat series ---

QCoro::Task<int> TaskCompletion::copyTask(TodoWithCategory item, Batch batch)
{
    // The answer is turned round for callers: 0 while the series goes on, 1 when there is no next
    // date, which includes rows that do not repeat or have no date.
    const bool hasNextDate = co_await nextOccurrence(std::move(item), std::move(batch));
    co_return hasNextDate ? 0 : 1;
}

QCoro::Task<bool> TaskCompletion::nextOccurrence(TodoWithCategory item, Batch batch)
{
    // This refers into the coroutine's own copy of the item, so it stays valid across the awaits
    // below.
    const Todo &t = item.todo;
    // Only a repeating row has a series to continue: a plain task whose holiday or working-day
    // rule happens to accept the next day must not copy itself on completion.
    if (t.repeatMode <= 0) {
        co_return false;
    }
    // A row without a group id names the series by its own id, and the new occurrence stores that
    // id as its group.
    const QString series = t.groupIndexId.isEmpty() ? t.todoIndexId : t.groupIndexId;
    const std::optional<QDate> start = TodoDates::dateOf(t);
    if (!start) {
        co_return false;
    }
    const std::optional<QDate> next = FestivalUtil::getNextRepeatDate(t, *start, false);
    if (!next) {
        co_return false;
    }
    std::optional<QDate> newEnd;
    // The end date keeps its distance from the start. A task from 2025-03-08 to 2025-03-10 spans 2
    // days, so a next start of 2025-03-15 gives an end of 2025-03-17. dateYear2 of 0 means there
    // is no end date to move.
    if (t.dateYear2 != 0) {
        if (const std::optional<QDate> end = TodoDates::endDateOf(t)) {
            newEnd = next->addDays(start->daysTo(*end));
        }
    }
    const bool dateTaken = co_await hasRepeatTaskOnDate(*next, series);
    if (dateTaken) {
        LogUtil::w(QStringLiteral("检测到已存在同一循环同日任务，跳过生成重复项：") + t.title
            + QLatin1Char(' ') + localDateTimeText(*next));
        // A date already held counts as the series going on, so the answer is true although
        // nothing is inserted.
        co_return true;
    }
    // The row is moved and its count raised before the dates are computed, so the list begins
    // after the new occurrence. With number 3, the new row gets 4 and the precomputed steps count
    // on from there.
    const Todo advanced = TodoDates::withDate(t, *next).copyWith({ .number = t.number + 1 });
    const QStringList dates = co_await preCalculateNextRepeatDates(advanced);
    // Made here and not left to the insert, because the tag links and copied sub-tasks below must
    // point at the new row.
    const QString newId = GenerateUtil::generateIndexId();
    // repeatMode is not among the overridden fields, so the new row inherits the running rule from
    // the item.
    const Todo row = TodoDates::withEndDate(advanced, newEnd)
                         .copyWith({ .id = noId,
                             .todoIndexId = newId,
                             .groupIndexId = series,
                             .completeTime = 0,
                             .complete = 0,
                             .nextRepeatDates = NextRepeatDates::toJsonText(dates) });
    co_await repository().insert(row, false, batch);
    LogUtil::d(
        QStringLiteral("fix复制任务") + t.title + QStringLiteral("完成， 日期") + localDateTimeText(*next));
    for (const Tag &tag : tagsOf(item)) {
        co_await TodoTagService::instance().insert(newLink(newId, tag.tagIndexId), batch);
    }
    co_await m_service.copySubTask(item, batch, newId);
    co_return true;
}

QCoro::Task<bool> TaskCompletion::hasRepeatTaskOnDate(QDate date, QString groupIndexId)
{
    if (groupIndexId.isEmpty()) {
        co_return false;
    }
    const CoreDataQueryDTO seriesQuery {
        .userId = currentUserId(), .groupIndexIdList = { groupIndexId }, .syncStateList = { 0, 1, 100 }
    };
    const QList<Todo> rows = co_await repository().queryCoreDataList(seriesQuery);
    for (const Todo &row : rows) {
        // The time of day plays no part: two rows of a series on 2025-03-08 at different hours
        // hold the same date.
        if (row.dateYear == date.year() && row.dateMonth == date.month() && row.dateDay == date.day()) {
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<void> TaskCompletion::checkAndSupplementRepeatTasksOnStartup()
{
    const QString tag = QStringLiteral("checkAndSupplementRepeatTasksOnStartup");
    try {
        const CoreDataQueryDTO repeatingQuery { .userId = currentUserId(),
            .archiveStateList = { 0 },
            .deprecatedStateList = { 0 },
            .syncStateList = { 0, 1, 100 },
            .completeStateList = { 0 },
            .repeatModeList = { 1 } };
        const QList<Todo> rows = co_await repository().queryCoreDataList(repeatingQuery);
        LogUtil::d(tag + QStringLiteral(", 重复任务数量: ") + QString::number(rows.size()));
        QList<Todo> collected;
        for (const Todo &row : rows) {
            LogUtil::d(tag + QStringLiteral(", 检查任务") + row.title + QStringLiteral("的nextRepeatDates: ")
                + row.nextRepeatDates);
            const std::optional<int> count = NextRepeatDates::count(row.nextRepeatDates);
            if (!count) {
                LogUtil::e(tag + QStringLiteral(", 解析任务") + row.title
                    + QStringLiteral("的nextRepeatDates时出错: ") + QStringLiteral("不是JSON数组"));
            } else {
                LogUtil::d(tag + QStringLiteral(", 当前任务") + row.title
                    + QStringLiteral("的nextRepeatDates数量: ") + QString::number(*count));
                // With kCount at 10, a row holding 10 or more dates is left alone and one holding
                // 9 or fewer is recomputed. An unreadable text gives no count, skips this test and
                // is recomputed too.
                if (*count > NextRepeatDates::kCount - 1) {
                    continue;
                }
            }
            // One row whose rule cannot be computed must not keep every other row from being
            // topped up at every start: it is logged and left as it is.
            QStringList dates;
            try {
                // The list is built afresh from the row's own date, not appended to the stored
                // one, so outdated entries drop out.
                dates = co_await preCalculateNextRepeatDates(row);
            } catch (const std::exception &e) {
                LogUtil::e(tag + QStringLiteral(", 计算任务") + row.title + QStringLiteral("的重复日期失败: ")
                    + QString::fromUtf8(e.what()));
                continue;
            }
            const QString text = NextRepeatDates::toJsonText(dates);
            LogUtil::d(tag + (count ? QStringLiteral(", 补充任务") : QStringLiteral(", 重新计算任务"))
                + row.title
                + (count ? QStringLiteral("的nextRepeatDates数量: ") + QString::number(dates.size())
                         : QStringLiteral("的nextRepeatDates: ") + text));
            collected.append(row.copyWith({ .nextRepeatDates = text }));
        }
        if (!collected.isEmpty()) {
            co_await batchUpdateRepeatTasksDates(collected);
            LogUtil::d(tag + QStringLiteral("，启动时补充了") + QString::number(collected.size())
                + QStringLiteral("个重复任务的预计算日期"));
        }
    } catch (const std::exception &e) {
        // A failure outside the per-row computation ends the top-up but is logged and not passed
        // on, so it cannot break the start.
        LogUtil::e(
            tag + QStringLiteral("，启动时补充重复任务预计算日期失败: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> TaskCompletion::batchUpdateRepeatTasksDates(QList<Todo> rows)
{
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    QStringList ids;
    for (const Todo &row : rows) {
        // Written onto the row as it is stored now, so an edit made since the rows were read
        // is kept; only the dates change.
        const std::optional<Todo> stored = co_await repository().queryCoreDataWithIndexId(row.todoIndexId);
        // A row that has disappeared since the first read is neither written nor queued.
        if (!stored) {
            continue;
        }
        const Todo topped = stored->copyWith({ .nextRepeatDates = row.nextRepeatDates });
        co_await repository().update(topped, false, batch);
        ids.append(row.todoIndexId);
    }
    // Committed before the refresh and the queueing, so that neither runs ahead of the written
    // dates.
    co_await db->commit(batch);
    m_service.refreshStream();
    co_await intents().enqueueUpsertMany(ids, kTodo);
    SyncV2All::startPushTask();
}

QCoro::Task<QStringList> TaskCompletion::preCalculateNextRepeatDates(Todo todo)
{
    QStringList dates;
    if (todo.repeatMode <= 0) {
        co_return dates;
    }
    const std::optional<QDate> anchor = TodoDates::dateOf(todo);
    if (!anchor) {
        co_return dates;
    }
    Todo row = todo;
    while (dates.size() < NextRepeatDates::kCount) {
        // The row moves with each step while the anchor stays on the task's own date. From
        // 2025-03-08, if the rule gives 2025-03-09, the row takes that date and a count one
        // higher, and the next call still receives 2025-03-08 as its anchor.
        const std::optional<QDate> next = FestivalUtil::getNextRepeatDate(row, *anchor, false);
        // A rule that runs out early leaves a list shorter than kCount, possibly an empty one.
        if (!next) {
            break;
        }
        dates.append(NextRepeatDates::formatDate(*next));
        row = TodoDates::withDate(row, *next).copyWith({ .number = row.number + 1 });
    }
    LogUtil::d(QStringLiteral("为任务") + todo.title + QStringLiteral("预计算了")
        + QString::number(dates.size()) + QStringLiteral("个重复日期: ")
        + NextRepeatDates::toJsonText(dates));
    co_return dates;
}

QCoro::Task<Todo> TaskCompletion::withRepeatDates(Todo record)
{
    if (record.repeatMode < 1) {
        if (record.nextRepeatDates != QStringLiteral("[]")) {
            record.nextRepeatDates = QStringLiteral("[]");
        }
        co_return record;
    }
    // A repeating row without a date, or whose rule has run out, also ends with "[]", since that
    // is how an empty list is written.
    const QStringList dates = co_await preCalculateNextRepeatDates(record);
    record.nextRepeatDates = NextRepeatDates::toJsonText(dates);
    co_return record;
}

} // namespace tarnwick
