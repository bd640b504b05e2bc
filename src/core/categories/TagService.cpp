#include "core/categories/TagService.h"

#include "core/base/SpUtil.h"
#include "core/categories/TagRepository.h"
#include "core/categories/TodoTagService.h"
#include "core/sync/DeletedRecordNotice.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"

namespace tarnwick {

namespace {
const QString kTagEntityName = QStringLiteral("tag");
}

TagService &TagService::instance()
{
    static TagService service;
    return service;
}

QCoro::Task<std::optional<Tag>> TagService::insert(Tag tag)
{
    const std::optional<Tag> stored = co_await TagRepository::instance().insert(tag, true);
    if (stored) {
        co_await SyncV2IntentEnqueueService::instance().enqueueUpsert(stored->tagIndexId, kTagEntityName);
    }
    SyncV2All::startPushTask();
    co_return stored;
}

QCoro::Task<int> TagService::insertList(QList<Tag> tags)
{
    for (const Tag &tag : tags) {
        co_await TagRepository::instance().insert(tag, false);
    }
    co_return 0;
}

QCoro::Task<int> TagService::update(Tag tag)
{
    const int changed = co_await TagRepository::instance().update(tag);
    if (changed == 0) {
        DeletedRecordNotice::show(kTagEntityName);
    }
    if (!tag.tagIndexId.isEmpty()) {
        co_await SyncV2IntentEnqueueService::instance().enqueueUpsert(tag.tagIndexId, kTagEntityName);
    }
    SyncV2All::startPushTask();
    co_return changed;
}

QCoro::Task<int> TagService::remove(Tag tag)
{
    const int result = co_await TagRepository::instance().remove(tag);
    const TodoTagQueryDTO linksOfTag { .userId = SpUtil::getInt(QStringLiteral("userId"), -1),
        .tagIndexIdList = { tag.tagIndexId },
        .syncStateList = { 0, 1, 100 } };
    const QList<TodoTag> links = co_await TodoTagService::instance().queryTodoTagList(linksOfTag);
    for (const TodoTag &link : links) {
        co_await TodoTagService::instance().remove(link);
    }
    TodoTagService::instance().refreshStream();
    if (!tag.tagIndexId.isEmpty()) {
        co_await SyncV2IntentEnqueueService::instance().enqueueUpsert(tag.tagIndexId, kTagEntityName);
    }
    SyncV2All::startPushTask();
    co_return result;
}

std::unique_ptr<LiveQuery<QList<Tag>>> TagService::watchTagList(TagQueryDTO query)
{
    return TagRepository::instance().watchTagList(std::move(query));
}

QCoro::Task<QList<Tag>> TagService::queryTagListWithSearchText(QString text)
{
    co_return co_await TagRepository::instance().queryTagListWithSearchText(text);
}

QCoro::Task<QList<Tag>> TagService::queryTagListWithSearchTextList(QStringList titles)
{
    co_return co_await TagRepository::instance().queryTagListWithSearchTextList(titles);
}

void TagService::refreshStream()
{
    TagRepository::instance().refreshStream();
}

} // namespace tarnwick
