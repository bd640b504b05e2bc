#include "core/categories/TagRepository.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/TagDao.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/sync/SyncRecordRules.h"
#include "core/tasks/TrendMath.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

TagRepository &TagRepository::instance()
{
    static TagRepository repository;
    return repository;
}

QCoro::Task<std::optional<Tag>> TagRepository::insert(Tag tag, bool notify)
{
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const qint64 maxTrend = co_await TagDao::instance().queryMaxTrend();
    const qint64 now = Clock::instance().nowMs();
    Tag stamped = tag.copyWith({ .tagIndexId = GenerateUtil::generateIndexId(),
        .color = tag.color.isEmpty() ? GenerateUtil::generateCategoryColorStr() : tag.color,
        .trend = TrendMath::add(maxTrend, GenerateUtil::generateTrendDelta()),
        .syncTime = now,
        .userId = userId });
    const qint64 rowId = co_await TagDao::instance().insert(stamped, notify);
    if (rowId > 0) {
        stamped.id = rowId;
        co_return stamped;
    }
    const std::optional<Tag> holder = co_await TagDao::instance().getTagWithTitle(tag.title);
    if (!holder || holder->syncState > -1) {
        co_return std::nullopt; // a live tag has the title
    }
    if (holder->syncState == -1 && holder->userId == userId) {
        // The user's own deletion not yet uploaded: take the tag back rather than lose the title.
        const Tag revived = holder->copyWith({ .color = tag.color.isEmpty() ? holder->color : tag.color,
            .trend = stamped.trend,
            .syncState = 1,
            .syncTime = TrendMath::add(std::max(now, holder->syncTime), 1),
            .version = TrendMath::add(holder->version, 1) });
        co_await TagDao::instance().update(revived, notify);
        co_return revived;
    }
    // A deleted tag that is not the user's to bring back still holds the title (titles are
    // unique over the whole table): free it, then store the new tag.
    // (Named tasks: g++ 12 mishandles temporaries inside a co_await expression.)
    QCoro::Task<bool> asking
        = SyncLocalRemoval::serverMayHold(QStringLiteral("tag"), holder->tagIndexId, holder->userId);
    const SyncRecordFacts facts { .syncState = holder->syncState,
        .serverRev = holder->serverRev,
        .serverMayHold = co_await asking };
    if (holder->syncState == -2 || SyncRecordRules::neverSeenDeletion(facts)) {
        // Nothing is left to send for it: the server confirmed the deletion or never saw the tag
        // (no creation of it in flight, whose reply may be lost after the server applied it, and
        // no mark that the server holds it).
        QCoro::Task<int> removal = TagDao::instance().remove(*holder, false);
        co_await removal;
    } else {
        // Another account's deletion still waiting for upload: keep it, under a title of its own.
        const Tag renamed
            = holder->copyWith({ .title = holder->title + QLatin1Char('#') + holder->tagIndexId });
        QCoro::Task<int> rename = TagDao::instance().update(renamed, false);
        co_await rename;
    }
    const qint64 retried = co_await TagDao::instance().insert(stamped, notify);
    if (retried > 0) {
        stamped.id = retried;
        co_return stamped;
    }
    co_return std::nullopt;
}

QCoro::Task<int> TagRepository::update(Tag tag)
{
    static const SyncEntityDesc &tags = *SyncEntityDesc::byType(QStringLiteral("tag"));
    const QString id = tag.tagIndexId;
    QCoro::Task<std::optional<Tag>> writing
        = EditStamp::writeOver(tags, id, std::move(tag), Clock::instance().nowMs());
    const bool written = (co_await writing).has_value();
    TagDao::instance().refreshStream();
    co_return written ? 1 : 0;
}

QCoro::Task<int> TagRepository::remove(Tag tag)
{
    // The stored row is the base of the tombstone: the caller's copy may predate the answer to
    // its upload.
    static const SyncEntityDesc &tags = *SyncEntityDesc::byType(QStringLiteral("tag"));
    QCoro::Task<SyncLocalRemoval::Removal> removing = SyncLocalRemoval::remove<Tag>(tags, tag.tagIndexId);
    if (co_await removing == SyncLocalRemoval::Removal::Absent) {
        co_return 0;
    }
    TagDao::instance().refreshStream();
    co_return 1;
}

std::unique_ptr<LiveQuery<QList<Tag>>> TagRepository::watchTagList(TagQueryDTO query)
{
    return TagDao::instance().watchTagList(std::move(query));
}

QCoro::Task<QList<Tag>> TagRepository::queryTagListWithSearchText(QString text)
{
    co_return co_await TagDao::instance().queryTagListWithSearchText(text);
}

QCoro::Task<QList<Tag>> TagRepository::queryTagListWithSearchTextList(QStringList titles)
{
    co_return co_await TagDao::instance().queryTagListWithSearchTextList(titles);
}

void TagRepository::refreshStream()
{
    TagDao::instance().refreshStream();
}

} // namespace tarnwick
