/*
 * Ties tag writes to synchronisation: the row is written first, then an upload intent for its id
 * is queued, and only then is an upload run requested, so that the run can find the intent. Insert
 * and update leave the row work to the tag repository, while removal runs its own transaction
 * because it has to cover the tag's links as well. Reads and refreshes pass straight through to
 * the repository.
 */
#include "core/categories/TagService.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/categories/TagRepository.h"
#include "core/categories/TodoTagService.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/db/TodoTagDao.h"
#include "core/sync/DeletedRecordNotice.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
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
        // The id comes from the stored tag, not from the argument: the repository gives a new tag
        // a fresh id, or revives a deleted row that keeps its own.
        co_await SyncV2IntentEnqueueService::instance().enqueueUpsert(stored->tagIndexId, kTagEntityName);
    }
    SyncV2All::startPushTask();
    co_return stored;
}

QCoro::Task<int> TagService::insertList(QList<Tag> tags)
{
    for (const Tag &tag : tags) {
        // A taken title yields no tag, and that result is dropped, so the loop carries on with the
        // next one. Live lists learn of the new rows only at a later refresh.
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
    static const SyncEntityDesc &tags = *SyncEntityDesc::byType(kTagEntityName);
    static const SyncEntityDesc &links = *SyncEntityDesc::byType(QStringLiteral("todo_tag"));
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<bool(SqlConnection &)> job = [id = tag.tagIndexId, userId = SpUtil::getInt(QStringLiteral("userId"), -1),
                                                   now = Clock::instance().nowMs()](SqlConnection &c) {
        return c.immediateTransaction([&] {
            // Generic because it stamps both the tag and its links; `now` was read once before the
            // job, so they all share one time.
            const auto removal = [now](const auto &stored) { return EditStamp::removal(stored, now); };
            const bool here = SyncLocalRemoval::removeOn<Tag>(c, tags, id, userId, removal)
                != SyncLocalRemoval::Removal::Absent;
            // The states listed are the live ones, so links already marked deleted are not stamped
            // a second time.
            const TodoTagQueryDTO linksOfTag { .userId = userId, .tagIndexIdList = { id }, .syncStateList = { 0, 1, 100 } };
            const auto [sql, args] = TodoTagDao::listStatement(linksOfTag);
            // Runs even when the tag row is absent, so leftover links still go; the result reports
            // on the tag alone.
            for (const TodoTag &link : DaoSupport::decodeRows<TodoTag>(c.query(sql, args))) {
                SyncLocalRemoval::removeOn<TodoTag>(c, links, link.todoTagIndexId, userId, removal);
            }
            return here;
        });
    };
    QCoro::Task<bool> removing = db->run(std::move(job));
    const int result = co_await removing ? 1 : 0;
    // Refreshed only after the transaction has finished, so that the rerun queries see the tag and
    // its links gone together.
    TagRepository::instance().refreshStream();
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
