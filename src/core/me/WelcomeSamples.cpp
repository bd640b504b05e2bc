/*
 * Creates the marked sample categories and tasks, leaving out those it recognises among the stored
 * ones. Both public calls wrap their list in a job and pass it to one shared queue. A job first
 * reads what exists, then walks its entries in order and awaits each add. Because the read happens
 * inside the job, it comes after the writes of the jobs before it.
 */
#include "core/me/WelcomeSamples.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryOperations.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/GenerateUtil.h"

#include <algorithm>
#include <deque>

namespace tarnwick {

namespace {

// One creation runs at a time, so the second of two quick runs sees what the first stored.
struct WelcomeSampleQueue
{
    std::deque<std::function<QCoro::Task<void>()>> jobs;
    bool running = false;
};

WelcomeSampleQueue &welcomeSampleQueue()
{
    static WelcomeSampleQueue queue;
    return queue;
}

// The first caller becomes the runner and works through the queue, including jobs that arrive
// while it waits. A caller that finds it running only leaves its job and returns, so its co_await
// can end before its entries are stored. The flag and queue have no lock, so calls must come from
// one thread.
QCoro::Task<void> runWelcomeSampleJob(std::function<QCoro::Task<void>()> job)
{
    WelcomeSampleQueue &q = welcomeSampleQueue();
    q.jobs.push_back(std::move(job));
    if (q.running) {
        co_return;
    }
    q.running = true;
    while (!q.jobs.empty()) {
        // The job is moved out and removed before the wait, since other calls may append to the
        // queue meanwhile. The local keeps the function alive until its coroutine has finished.
        auto next = std::move(q.jobs.front());
        q.jobs.pop_front();
        try {
            co_await next();
        } catch (const std::exception &e) {
            // A failed job is logged and not passed on to the caller, and the loop continues with
            // the next job. Entries of the failed job that were not reached stay uncreated.
            LogUtil::e(QStringLiteral("创建示例数据失败: ") + QString::fromUtf8(e.what()));
        }
    }
    q.running = false;
}

// Entries whose syncState is -1 or -2 do not count as existing, so they don't stop a sample from
// being created again.
bool isLiveWelcomeSample(qint64 syncState)
{
    return syncState != -1 && syncState != -2;
}

QCoro::Task<void> createSampleCategories(QList<CategorySelect> entries)
{
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    CategoryQueryDTO query { .userId = userId };
    query.parentIndexIdList = { QString() };
    // Read once for the whole job; the loop compares against this list and does not see its own
    // additions.
    const QList<CategoryEntity> existing = co_await CategoryDao::instance().getCategoryList(query);
    auto &ops = globalProviderContainer().read(categoryOperationsProvider);
    for (const CategorySelect &entry : entries) {
        if (!entry.selected) {
            continue;
        }
        const bool present = std::any_of(existing.begin(), existing.end(),
            [&entry](const CategoryEntity &c) { return WelcomeSamples::isSampleCategoryOf(c, entry.key); });
        if (present) {
            LogUtil::i(QStringLiteral("示例分类已存在，跳过: ") + entry.category.title);
            continue;
        }
        CategoryEntity category = entry.category;
        // The id must end in the entry's key, or a later run would not recognise this category.
        category.categoryIndexId = CategorySelect::makeIndexId(
            userId, Clock::instance().nowMs(), GenerateUtil::generateRandomStr(10), entry.key);
        co_await ops.add(category);
    }
}

QCoro::Task<void> createSampleTasks(QList<TodoSelect> entries)
{
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    CoreDataQueryDTO query { .userId = userId };
    query.parentIndexIdList = { QString() };
    query.typeList = { 1 };
    query.repeatModeList = { 1 };
    const QList<Todo> existing = co_await CoreDataDao::instance().queryCoreDataList(query);
    auto &ops = globalProviderContainer().read(coreDataOperationsProvider);
    // One moment serves all entries, so their next dates are worked out from the same time even if
    // the adds take long.
    const QDateTime now = Clock::instance().now();
    for (const TodoSelect &entry : entries) {
        if (!entry.selected) {
            continue;
        }
        const bool present = std::any_of(existing.begin(), existing.end(),
            [&entry](const Todo &t) { return WelcomeSamples::isSampleTaskOf(t, entry); });
        if (present) {
            LogUtil::i(QStringLiteral("示例待办已存在，跳过: ") + entry.todo.title);
            continue;
        }
        const std::optional<Todo> task = TodoSelect::taskFor(entry, now);
        // The rule gave no date; only this entry is left out.
        if (!task) {
            continue;
        }
        co_await ops.add(*task);
    }
}

} // namespace

bool WelcomeSamples::isSampleCategoryOf(const CategoryEntity &category, const QString &key)
{
    // The underscore belongs to the test: "7_1000_abcdefghij_work" matches "work", while an id
    // ending in "_homework" does not.
    return isLiveWelcomeSample(category.syncState) && category.parentIndexId.isEmpty()
        && category.categoryIndexId.endsWith(u'_' + key);
}

// Tasks carry no key, so title and repeat rule identify them. A task the user renamed no longer
// matches; one whose date or time was changed still does.
bool WelcomeSamples::isSampleTaskOf(const Todo &todo, const TodoSelect &entry)
{
    return isLiveWelcomeSample(todo.syncState) && todo.parentIndexId.isEmpty() && todo.type == 1
        && todo.title == entry.todo.title && todo.repeatMode == entry.todo.repeatMode
        && todo.selectedWeeks == entry.todo.selectedWeeks && todo.selectedMonths == entry.todo.selectedMonths;
}

// The job owns a copy of the list, because it may run after this call has returned.
QCoro::Task<void> WelcomeSamples::addCategories(QList<CategorySelect> entries)
{
    // Named, not a temporary of the co_await expression: g++ 12 would destroy it twice.
    std::function<QCoro::Task<void>()> job = [entries] { return createSampleCategories(entries); };
    co_await runWelcomeSampleJob(std::move(job));
}

QCoro::Task<void> WelcomeSamples::addTasks(QList<TodoSelect> entries)
{
    // Named for the same reason as the job in addCategories.
    std::function<QCoro::Task<void>()> job = [entries] { return createSampleTasks(entries); };
    co_await runWelcomeSampleJob(std::move(job));
}

} // namespace tarnwick
