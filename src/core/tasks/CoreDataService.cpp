#include "core/tasks/CoreDataService.h"

#include "core/base/Clock.h"
#include "core/base/EventBus.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/calendar/FestivalUtil.h"
#include "core/categories/TagService.h"
#include "core/categories/TodoTagService.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/DBHelper.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/tasks/NextRepeatDates.h"
#include "core/tasks/TaskCompletedEvent.h"
#include "core/tasks/TodoDates.h"
#include "core/tasks/TodoWritePermission.h"
#include "core/tasks/TrendMath.h"
#include "core/tasks/TrendReorder.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QDateTime>
#include <QJsonDocument>

namespace tarnwick {

namespace {

const QString kTodo = QStringLiteral("todo");
const QString kTag = QStringLiteral("tag");
const QString kTodoTag = QStringLiteral("todo_tag");

qint64 currentUserId()
{
    return SpUtil::getInt(QStringLiteral("userId"), -1);
}

qint64 nowMs()
{
    return Clock::instance().nowMs();
}

CoreDataRepository &repository()
{
    return CoreDataRepository::instance();
}

SyncV2IntentEnqueueService &intents()
{
    return SyncV2IntentEnqueueService::instance();
}

// The fresh, open, never-uploaded copy of `source` that duplicating and sub-task copying make.
Todo freshCopy(const Todo &source, const QString &newId, const QString &parentIndexId)
{
    return source.copyWith({ .id = noId,
        .todoIndexId = newId,
        .parentIndexId = parentIndexId,
        .groupIndexId = QString(),
        .generateTime = 0,
        .completeTime = 0,
        .focusLength = 0,
        .complete = 0,
        .number = 1,
        .syncState = 0,
        .syncTime = 0,
        .uuid = 0,
        .version = 0,
        .archived = 0,
        .archivedTime = 0,
        .deleteTime = 0,
        .deprecated = 0,
        .deprecatedTime = 0 });
}

// A new link from task `todoIndexId` to tag `tagIndexId`; the link repository stamps the rest.
TodoTag newLink(const QString &todoIndexId, const QString &tagIndexId)
{
    return TodoTag { .todoIndexId = todoIndexId, .tagIndexId = tagIndexId };
}

QList<Tag> tagsOf(const TodoWithCategory &row)
{
    return row.tagList.value_or(QList<Tag>());
}

QString localDateTimeText(const QDate &date)
{
    return date.startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QStringList linkIds(const QList<TodoTag> &links)
{
    QStringList ids;
    for (const TodoTag &link : links) {
        ids.append(link.todoTagIndexId);
    }
    return ids;
}

} // namespace

CoreDataService &CoreDataService::instance()
{
    static CoreDataService service;
    return service;
}

// --- write permission ---

QCoro::Task<bool> CoreDataService::canCurrentUserWriteTodo(Todo todo)
{
    const qint64 userId = currentUserId();
    const TodoWritePermission::Answer answer = TodoWritePermission::decide(userId, todo);
    if (answer != TodoWritePermission::Answer::askMembership) {
        co_return answer == TodoWritePermission::Answer::allow;
    }
    const QString root = co_await CategoryDao::instance().getRootCategoryIndexId(todo.categoryIndexId);
    if (root.isEmpty()) {
        co_return false;
    }
    const std::optional<CategoryMember> member
        = co_await CategoryMemberDao::instance().queryOne(root, userId);
    co_return TodoWritePermission::byMembership(root, member);
}

QCoro::Task<bool> CoreDataService::ensureCanWriteTodoOrToast(Todo todo)
{
    const bool allowed = co_await canCurrentUserWriteTodo(todo);
    if (allowed) {
        co_return true;
    }
    ToastUtil::showWarning(TodoWritePermission::refusalText(todo));
    co_return false;
}

// --- create and edit ---

QCoro::Task<int> CoreDataService::insert(Todo todo)
{
    const QStringList dates = co_await preCalculateNextRepeatDates(todo);
    todo.nextRepeatDates = NextRepeatDates::toJsonText(dates);
    co_await repository().insert(todo, true);
    if (!todo.todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(todo.todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
    co_return 0;
}

QCoro::Task<QString> CoreDataService::insertWithTagStringList(Todo todo, QStringList tagTitles)
{
    const QStringList dates = co_await preCalculateNextRepeatDates(todo);
    const QString newId = GenerateUtil::generateIndexId();
    todo.todoIndexId = newId;
    todo.nextRepeatDates = NextRepeatDates::toJsonText(dates);
    co_await repository().insert(todo, false);

    QList<Tag> newTags;
    for (const QString &title : tagTitles) {
        newTags.append(Tag { .title = title });
    }
    co_await TagService::instance().insertList(newTags);
    const QList<Tag> tags = co_await TagService::instance().queryTagListWithSearchTextList(tagTitles);
    QList<TodoTag> links;
    QStringList tagIds;
    for (const Tag &tag : tags) {
        links.append(newLink(newId, tag.tagIndexId));
        tagIds.append(tag.tagIndexId);
    }
    co_await TodoTagService::instance().insertList(links);

    refreshStream();
    TagService::instance().refreshStream();

    co_await intents().enqueueUpsert(newId, kTodo);
    co_await intents().enqueueUpsertMany(tagIds, kTag);
    const TodoTagQueryDTO newLinks { .userId = currentUserId(),
        .todoIndexIdList = { newId },
        .tagIndexIdList = tagIds,
        .syncStateList = { 0, 1, 100, -1 } };
    const QList<TodoTag> stored = co_await TodoTagService::instance().queryTodoTagList(newLinks);
    co_await intents().enqueueUpsertMany(linkIds(stored), kTodoTag);
    SyncV2All::startPushTask();
    co_return newId;
}

QCoro::Task<int> CoreDataService::update(Todo todo)
{
    const bool allowed = co_await ensureCanWriteTodoOrToast(todo);
    if (!allowed) {
        co_return 0;
    }
    const int changed = co_await repository().update(todo, true);
    if (!todo.todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(todo.todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
    co_return changed;
}

// --- reads ---

QCoro::Task<std::optional<Todo>> CoreDataService::queryCoreDataWithIndexId(QString todoIndexId)
{
    co_return co_await repository().queryCoreDataWithIndexId(todoIndexId);
}

QCoro::Task<std::optional<TodoWithCategory>> CoreDataService::queryTodoWithCategory(QString todoIndexId)
{
    co_return co_await repository().queryTodoWithCategory(todoIndexId);
}

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> CoreDataService::watchTodoWithCategoryList(
    CoreDataQueryDTO query)
{
    return repository().watchTodoWithCategoryList(std::move(query));
}

std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> CoreDataService::watchTodoWithCategory(
    QString todoIndexId)
{
    return repository().watchTodoWithCategory(std::move(todoIndexId));
}

void CoreDataService::refreshStream()
{
    repository().refreshStream();
}

// --- duplicating ---

QCoro::Task<QString> CoreDataService::duplicateTodo(TodoWithCategory source)
{
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    const QString newId = GenerateUtil::generateIndexId();
    const Todo copy = co_await withRepeatDates(freshCopy(source.todo, newId, source.todo.parentIndexId));
    co_await repository().insert(copy, false, batch);
    for (const Tag &tag : tagsOf(source)) {
        co_await TodoTagService::instance().insert(newLink(newId, tag.tagIndexId), batch);
    }
    auto visited = std::make_shared<QSet<QString>>(QSet<QString> { source.todo.todoIndexId });
    co_await copySubTaskWalk(source, batch, newId, visited);
    co_await db->commit(batch);

    refreshStream();
    TodoTagService::instance().refreshStream();
    co_await intents().enqueueUpsert(newId, kTodo);
    const TodoTagQueryDTO copyLinks {
        .userId = currentUserId(), .todoIndexIdList = { newId }, .syncStateList = { 0, 1, 100, -1 }
    };
    const QList<TodoTag> links = co_await TodoTagService::instance().queryTodoTagList(copyLinks);
    co_await intents().enqueueUpsertMany(linkIds(links), kTodoTag);
    SyncV2All::startPushTask();
    co_return newId;
}

QCoro::Task<int> CoreDataService::copySubTask(TodoWithCategory source, Batch batch, QString newParentId)
{
    auto visited = std::make_shared<QSet<QString>>(QSet<QString> { source.todo.todoIndexId });
    co_return co_await copySubTaskWalk(std::move(source), std::move(batch), std::move(newParentId), visited);
}

QCoro::Task<int> CoreDataService::copySubTaskWalk(
    TodoWithCategory source, Batch batch, QString newParentId, Visited visited)
{
    const CoreDataQueryDTO childQuery { .userId = currentUserId(),
        .parentIndexIdList = { source.todo.todoIndexId },
        .typeList = { 1 },
        .archiveStateList = { 0 },
        .deprecatedStateList = { 0 },
        .syncStateList = { 0, 1, 100 } };
    const QList<TodoWithCategory> children = co_await repository().queryTodoWithCategoryList(childQuery);
    for (const TodoWithCategory &child : children) {
        if (visited->contains(child.todo.todoIndexId)) {
            LogUtil::w(QStringLiteral("copySubTask 检测到循环引用，跳过: ") + child.todo.todoIndexId);
            continue;
        }
        visited->insert(child.todo.todoIndexId);
        const QString childId = GenerateUtil::generateIndexId();
        const Todo copy = co_await withRepeatDates(freshCopy(child.todo, childId, newParentId));
        co_await repository().insert(copy, false, batch);
        for (const Tag &tag : tagsOf(child)) {
            co_await TodoTagService::instance().insert(newLink(childId, tag.tagIndexId), batch);
        }
        co_await copySubTaskWalk(child, batch, childId, visited);
    }
    co_return 0;
}

// --- manual order ---

QCoro::Task<ReorderResult> CoreDataService::reorder(QList<TodoWithCategory> rows, int gap, int oldIndex)
{
    if (oldIndex < 0 || oldIndex >= rows.size()) {
        LogUtil::e(QStringLiteral("reorder: 位置越界 ") + QString::number(oldIndex));
        co_return ReorderResult::refused();
    }
    const Todo moved = rows.at(oldIndex).todo;
    const bool allowed = co_await ensureCanWriteTodoOrToast(moved);
    if (!allowed) {
        co_return ReorderResult::refused();
    }
    gap = std::clamp(gap, 0, static_cast<int>(rows.size()));
    QList<qint64> trends;
    for (const TodoWithCategory &row : rows) {
        trends.append(row.todo.trend);
    }
    const qint64 step = GenerateUtil::generateTrendDelta();
    const TrendReorder::Plan plan = TrendReorder::plan(trends, gap, step);
    QStringList pushed;
    if (!plan.pushed.isEmpty()) {
        pushed = co_await checkNeighborTrend(rows, step, gap - 1, gap);
    }
    const Todo movedRow = moved.copyWith({ .trend = plan.newTrend });
    co_await repository().update(movedRow, true);

    ReorderResult result { .accepted = true, .changedIds = {} };
    if (!moved.todoIndexId.isEmpty()) {
        result.changedIds.append(moved.todoIndexId);
    }
    for (const QString &id : pushed) {
        if (!result.changedIds.contains(id)) {
            result.changedIds.append(id);
        }
    }
    co_return result;
}

QCoro::Task<QStringList> CoreDataService::checkNeighborTrend(
    QList<TodoWithCategory> rows, qint64 step, int previousIndex, int index)
{
    QList<qint64> trends;
    for (const TodoWithCategory &row : rows) {
        trends.append(row.todo.trend);
    }
    QStringList ids;
    if (previousIndex < 0 || index >= rows.size()) {
        co_return ids;
    }
    for (int i : TrendReorder::pushRun(trends, step, previousIndex, index)) {
        const Todo &todo = rows.at(i).todo;
        const Todo pushedRow = todo.copyWith({ .trend = TrendMath::add(todo.trend, step) });
        co_await repository().update(pushedRow, false);
        if (!todo.todoIndexId.isEmpty()) {
            ids.append(todo.todoIndexId);
        }
    }
    co_return ids;
}

QCoro::Task<void> CoreDataService::syncAfterReorder(QStringList todoIndexIds)
{
    if (todoIndexIds.isEmpty()) {
        co_return;
    }
    todoIndexIds.removeDuplicates();
    co_await intents().enqueueUpsertMany(todoIndexIds, kTodo);
    SyncV2All::startPushTask();
}

// --- completing ---

QCoro::Task<int> CoreDataService::completeTask(TodoWithCategory item, bool complete)
{
    const bool allowed = co_await ensureCanWriteTodoOrToast(item.todo);
    if (!allowed) {
        co_return 0;
    }
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    const Todo written = item.todo.copyWith(
        { .completeTime = complete ? nowMs() : 0, .complete = complete ? 1 : 0, .repeatMode = 0 });
    const int result = co_await repository().update(written, false, batch);
    if (complete) {
        eventBus().post(TaskCompletedEvent { item.todo });
        co_await copyTask(item, batch);
        co_await completeSubTask(item.todo);
    } else {
        co_await unCompleteParentTask(item.todo, true);
    }
    co_await db->commit(batch);
    refreshStream();
    if (!item.todo.todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(item.todo.todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
    co_return result;
}

QCoro::Task<int> CoreDataService::completeSubTask(Todo parent)
{
    auto visited = std::make_shared<QSet<QString>>(QSet<QString> { parent.todoIndexId });
    co_return co_await completeSubTaskWalk(std::move(parent), visited);
}

QCoro::Task<int> CoreDataService::completeSubTaskWalk(Todo parent, Visited visited)
{
    const CoreDataQueryDTO childQuery { .userId = currentUserId(),
        .parentIndexIdList = { parent.todoIndexId },
        .typeList = { 1 },
        .archiveStateList = { 0 },
        .deprecatedStateList = { 0 },
        .syncStateList = { 0, 1, 100 },
        .completeStateList = { 0 } };
    const QList<Todo> children = co_await repository().queryCoreDataList(childQuery);
    for (const Todo &child : children) {
        if (child.complete == 1) {
            continue;
        }
        if (visited->contains(child.todoIndexId)) {
            LogUtil::w(QStringLiteral("completeSubTask 检测到循环引用，跳过: ") + child.todoIndexId);
            continue;
        }
        visited->insert(child.todoIndexId);
        const bool allowed = co_await canCurrentUserWriteTodo(child);
        if (!allowed) {
            continue;
        }
        const Todo completed = child.copyWith({ .completeTime = nowMs(), .complete = 1 });
        co_await repository().update(completed, false);
        eventBus().post(TaskCompletedEvent { child });
        co_await completeSubTaskWalk(child, visited);
    }
    co_return 0;
}

QCoro::Task<int> CoreDataService::unCompleteParentTask(Todo row, bool notify)
{
    auto visited = std::make_shared<QSet<QString>>();
    co_return co_await unCompleteParentWalk(std::move(row), notify, visited);
}

QCoro::Task<int> CoreDataService::unCompleteParentWalk(Todo row, bool notify, Visited visited)
{
    visited->insert(row.todoIndexId);
    const bool allowed = co_await canCurrentUserWriteTodo(row);
    if (!allowed) {
        co_return 0;
    }
    const Todo reopened = row.copyWith({ .completeTime = 0, .complete = 0 });
    const int changed = co_await repository().update(reopened, false);
    if (!row.parentIndexId.isEmpty()) {
        if (visited->contains(row.parentIndexId)) {
            LogUtil::w(QStringLiteral("unCompleteParentTask 检测到循环引用，停止: ") + row.parentIndexId);
        } else {
            const std::optional<Todo> parent
                = co_await repository().queryCoreDataWithIndexId(row.parentIndexId);
            if (parent) {
                co_await unCompleteParentWalk(*parent, false, visited);
            }
        }
    }
    if (notify) {
        refreshStream();
    }
    co_return changed;
}

QCoro::Task<int> CoreDataService::resetCompleteList(QList<Todo> rows)
{
    QStringList ids;
    for (const Todo &row : rows) {
        ids.append(row.todoIndexId);
        const std::optional<Todo> stored = co_await queryCoreDataWithIndexId(row.todoIndexId);
        if (!stored) {
            continue;
        }
        const Todo reopened = stored->copyWith({ .completeTime = 0, .complete = 0 });
        co_await repository().update(reopened, false);
    }
    refreshStream();
    co_await intents().enqueueUpsertMany(ids, kTodo);
    SyncV2All::startPushTask();
    co_return 1;
}

// --- repeat series ---

QCoro::Task<int> CoreDataService::copyTask(TodoWithCategory item, Batch batch)
{
    const Todo &t = item.todo;
    // Only a repeating row has a series to continue: a plain task whose holiday or working-day
    // rule happens to accept the next day must not copy itself on completion.
    if (t.repeatMode <= 0) {
        co_return 1;
    }
    const QString series = t.groupIndexId.isEmpty() ? t.todoIndexId : t.groupIndexId;
    const std::optional<QDate> start = TodoDates::dateOf(t);
    if (!start) {
        co_return 1;
    }
    const std::optional<QDate> next = FestivalUtil::getNextRepeatDate(t, *start, false);
    if (!next) {
        co_return 1;
    }
    std::optional<QDate> newEnd;
    if (t.dateYear2 != 0) {
        if (const std::optional<QDate> end = TodoDates::endDateOf(t)) {
            newEnd = next->addDays(start->daysTo(*end));
        }
    }
    const bool dateTaken = co_await hasRepeatTaskOnDate(*next, series);
    if (dateTaken) {
        LogUtil::w(QStringLiteral("检测到已存在同一循环同日任务，跳过生成重复项：") + t.title
            + QLatin1Char(' ') + localDateTimeText(*next));
        co_return 0;
    }
    const Todo advanced = TodoDates::withDate(t, *next).copyWith({ .number = t.number + 1 });
    const QStringList dates = co_await preCalculateNextRepeatDates(advanced);
    const QString newId = GenerateUtil::generateIndexId();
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
    co_await copySubTask(item, batch, newId);
    co_return 0;
}

QCoro::Task<bool> CoreDataService::hasRepeatTaskOnDate(QDate date, QString groupIndexId)
{
    if (groupIndexId.isEmpty()) {
        co_return false;
    }
    const CoreDataQueryDTO seriesQuery {
        .userId = currentUserId(), .groupIndexIdList = { groupIndexId }, .syncStateList = { 0, 1, 100 }
    };
    const QList<Todo> rows = co_await repository().queryCoreDataList(seriesQuery);
    for (const Todo &row : rows) {
        if (row.dateYear == date.year() && row.dateMonth == date.month() && row.dateDay == date.day()) {
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<void> CoreDataService::checkAndSupplementRepeatTasksOnStartup()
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
                if (*count > NextRepeatDates::kCount - 1) {
                    continue;
                }
            }
            // One row whose rule cannot be computed must not keep every other row from being
            // topped up at every start: it is logged and left as it is.
            QStringList dates;
            try {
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
        LogUtil::e(
            tag + QStringLiteral("，启动时补充重复任务预计算日期失败: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> CoreDataService::batchUpdateRepeatTasksDates(QList<Todo> rows)
{
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    QStringList ids;
    for (const Todo &row : rows) {
        // Written onto the row as it is stored now, so an edit made since the rows were read
        // is kept; only the dates change.
        const std::optional<Todo> stored = co_await repository().queryCoreDataWithIndexId(row.todoIndexId);
        if (!stored) {
            continue;
        }
        const Todo topped = stored->copyWith({ .nextRepeatDates = row.nextRepeatDates });
        co_await repository().update(topped, false, batch);
        ids.append(row.todoIndexId);
    }
    co_await db->commit(batch);
    refreshStream();
    co_await intents().enqueueUpsertMany(ids, kTodo);
    SyncV2All::startPushTask();
}

QCoro::Task<QStringList> CoreDataService::preCalculateNextRepeatDates(Todo todo)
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
        const std::optional<QDate> next = FestivalUtil::getNextRepeatDate(row, *anchor, false);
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

// --- rescheduling ---

QCoro::Task<Todo> CoreDataService::withRepeatDates(Todo record)
{
    if (record.repeatMode < 1) {
        if (record.nextRepeatDates != QStringLiteral("[]")) {
            record.nextRepeatDates = QStringLiteral("[]");
        }
        co_return record;
    }
    record.nextRepeatDates = NextRepeatDates::toJsonText(co_await preCalculateNextRepeatDates(record));
    co_return record;
}

QCoro::Task<int> CoreDataService::changeDateTime(Todo current, Todo edited)
{
    const bool allowed = co_await ensureCanWriteTodoOrToast(current);
    if (!allowed) {
        co_return 0;
    }
    const Todo row = co_await withRepeatDates(edited);
    const int changed = co_await repository().update(row, true);
    if (!row.todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(row.todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
    co_return changed;
}

QCoro::Task<int> CoreDataService::moveListToDate(QList<TodoWithCategory> tasks, QDate date)
{
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    QStringList ids;
    for (const TodoWithCategory &entry : tasks) {
        co_await moveToDate(entry.todo, batch, date);
        ids.append(entry.todo.todoIndexId);
    }
    co_await db->commit(batch);
    refreshStream();
    co_await intents().enqueueUpsertMany(ids, kTodo);
    SyncV2All::startPushTask();
    co_return 0;
}

QCoro::Task<int> CoreDataService::moveToDate(Todo task, Batch batch, QDate date)
{
    const bool allowed = co_await ensureCanWriteTodoOrToast(task);
    if (!allowed) {
        co_return 0;
    }
    Todo moved = TodoDates::withDate(task, date);
    if (task.isPeriod == 1) {
        constexpr qint64 kMinimumSpanMs = 1800000;
        const std::optional<QDate> start = TodoDates::startDateNormalised(task);
        const std::optional<QDate> end = TodoDates::endDateOf(task);
        qint64 span = kMinimumSpanMs;
        if (start && end && *end > *start) {
            span = start->startOfDay().msecsTo(end->startOfDay());
        }
        moved = TodoDates::withEndDate(moved, date.startOfDay().addMSecs(span).date());
    }
    moved = co_await withRepeatDates(moved);
    co_return co_await repository().update(moved, false, batch);
}

} // namespace tarnwick
