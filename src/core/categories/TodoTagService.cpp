/*
 * Keeps the links between tasks and tags. Single inserts, removals and reads are forwarded to the
 * link repository; changeTags builds on them, turning two tag lists into link removals and
 * insertions, refreshing the link stream once and then queueing the task's links for upload.
 */
#include "core/categories/TodoTagService.h"

#include "core/base/SpUtil.h"
#include "core/categories/TagDiff.h"
#include "core/categories/TodoTagRepository.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"

namespace tarnwick {

TodoTagService &TodoTagService::instance()
{
    static TodoTagService service;
    return service;
}

QCoro::Task<qint64> TodoTagService::insert(TodoTag link, std::optional<Batch> batch)
{
    co_return co_await TodoTagRepository::instance().insert(std::move(link), std::move(batch));
}

QCoro::Task<int> TodoTagService::insertList(QList<TodoTag> links)
{
    for (const TodoTag &link : links) {
        co_await TodoTagRepository::instance().insert(link);
    }
    co_return 0;
}

QCoro::Task<int> TodoTagService::remove(TodoTag link)
{
    co_return co_await TodoTagRepository::instance().remove(std::move(link));
}

QCoro::Task<int> TodoTagService::deleteList(QList<TodoTag> links)
{
    for (const TodoTag &link : links) {
        co_await remove(link);
    }
    co_return 0;
}

QCoro::Task<QList<TodoTag>> TodoTagService::queryTodoTagList(TodoTagQueryDTO query)
{
    co_return co_await TodoTagRepository::instance().queryTodoTagList(std::move(query));
}

void TodoTagService::refreshStream()
{
    TodoTagRepository::instance().refreshStream();
}

QCoro::Task<int> TodoTagService::changeTags(TodoWithCategory item, QList<Tag> oldTags, QList<Tag> newTags)
{
    const Todo &todo = item.todo;
    // Links carry the signed-in user who made them, not the task's row owner.
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const TagDiff diff = TagDiff::between(oldTags, newTags);
    for (const Tag &tag : diff.removed) {
        const TodoTagQueryDTO linksOfTag { .userId = userId,
            .todoIndexIdList = { todo.todoIndexId },
            .tagIndexIdList = { tag.tagIndexId },
            .syncStateList = { 0, 1, 100 } };
        const QList<TodoTag> links = co_await queryTodoTagList(linksOfTag);
        // The query may return several links for the same task and tag; each one goes, or the tag
        // would stay on the task.
        for (const TodoTag &link : links) {
            co_await TodoTagRepository::instance().remove(link);
        }
    }
    for (const Tag &tag : diff.added) {
        // Only the two ends are set here; the repository fills in the link's id, user and time.
        const TodoTag link { .todoIndexId = todo.todoIndexId, .tagIndexId = tag.tagIndexId };
        co_await TodoTagRepository::instance().insert(link);
    }
    // Needed because inserts and removals that merely mark a row do not notify. It comes before
    // the empty check, so the stream is refreshed even when the tags are the same.
    refreshStream();
    if (diff.isEmpty()) {
        co_return 0;
    }
    // State -1 is included so that links just marked deleted are queued too; a link dropped
    // outright has no row left to find. Going from tags a, b to b, c with a's link marked deleted
    // queues three links: the deleted one, the unchanged one and the new one.
    const TodoTagQueryDTO allLinks {
        .userId = userId, .todoIndexIdList = { todo.todoIndexId }, .syncStateList = { 0, 1, 100, -1 }
    };
    const QList<TodoTag> links = co_await queryTodoTagList(allLinks);
    QStringList ids;
    for (const TodoTag &link : links) {
        ids.append(link.todoTagIndexId);
    }
    // Queued before the upload is requested, so that the run finds these links.
    co_await SyncV2IntentEnqueueService::instance().enqueueUpsertMany(ids, QStringLiteral("todo_tag"));
    SyncV2All::startPushTask();
    co_return 0;
}

} // namespace tarnwick
