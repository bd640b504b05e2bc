#include "core/categories/TagRepository.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlBuilder.h"
#include "core/db/TagDao.h"
#include "core/model/RowDecoder.h"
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

namespace {
const QString kTagTable = QStringLiteral("Tag");

const SyncEntityDesc &tagType()
{
    static const SyncEntityDesc &tags = *SyncEntityDesc::byType(QStringLiteral("tag"));
    return tags;
}

// Stores `tag` unless its title (or id) is taken: the tag as stored; none when it is taken.
std::optional<Tag> insertedOn(SqlConnection &c, Tag tag)
{
    const FieldMap values = tag.toJson();
    const qint64 rowId = c.insert(
        SqlBuilder::insert(kTagTable, values, ConflictAlgorithm::Ignore), SqlBuilder::valuesOf(values));
    if (rowId <= 0) {
        return std::nullopt;
    }
    tag.id = rowId;
    return tag;
}

// The insert of `stamped` for `userId` (see TagRepository::insert), inside the caller's
// transaction: the title's holder is read, judged and written where it stands then, so an answer
// to its deletion, a download or an upload run landing meanwhile is either wholly before or
// wholly after.
std::optional<Tag> insertOn(
    SqlConnection &c, const Tag &stamped, bool colourGiven, qint64 userId, qint64 nowMs)
{
    if (std::optional<Tag> stored = insertedOn(c, stamped)) {
        return stored;
    }
    const ResultSet rows
        = c.query(SqlBuilder::select(kTagTable, QStringLiteral("title = ?")), { stamped.title });
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const Tag holder = RowDecoder<Tag>(rows.columns()).decode(rows.row(0));
    if (holder.syncState > -1) {
        return std::nullopt; // a live tag has the title
    }
    const StoredRowEdit::Target row = EditStamp::rowOf(tagType(), holder.tagIndexId);
    if (holder.syncState == -1 && holder.userId == userId) {
        // The user's own deletion not yet uploaded: take the tag back rather than lose the title.
        const StoredRowEdit::Stamp<Tag> revive = [&](const Tag &stored) {
            return stored.copyWith({ .color = colourGiven ? stamped.color : stored.color,
                .trend = stamped.trend,
                .syncState = 1,
                .syncTime = TrendMath::add(std::max(nowMs, stored.syncTime), 1),
                .version = TrendMath::add(stored.version, 1) });
        };
        return StoredRowEdit::on(c, row, revive);
    }
    // A deleted tag that is not the user's to bring back still holds the title (titles are
    // unique over the whole table): free it, then store the new tag. Nothing is left to send for
    // it when the server confirmed the deletion or never saw the tag (no creation of it in flight,
    // whose reply may be lost after the server applied it, and no mark that the server holds it).
    const bool settled = holder.syncState == -2
        || !c.query(QStringLiteral("SELECT 1 FROM Tag t WHERE t.tagIndexId = ? AND ")
                     + SyncRecordRules::neverSeenDeletionSql(tagType(), QStringLiteral("t")),
                 { holder.tagIndexId })
                .isEmpty();
    if (settled) {
        c.execute(SqlBuilder::remove(kTagTable, QStringLiteral("tagIndexId = ?")), { holder.tagIndexId });
    } else {
        // Another account's deletion still waiting for upload: keep it, under a title of its own.
        const StoredRowEdit::Stamp<Tag> retitle = [](const Tag &stored) {
            return stored.copyWith({ .title = stored.title + QLatin1Char('#') + stored.tagIndexId });
        };
        StoredRowEdit::on(c, row, retitle);
    }
    return insertedOn(c, stamped);
}
} // namespace

QCoro::Task<std::optional<Tag>> TagRepository::insert(Tag tag, bool notify)
{
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const qint64 maxTrend = co_await TagDao::instance().queryMaxTrend();
    const qint64 now = Clock::instance().nowMs();
    const bool colourGiven = !tag.color.isEmpty();
    const Tag stamped = tag.copyWith({ .tagIndexId = GenerateUtil::generateIndexId(),
        .color = colourGiven ? tag.color : GenerateUtil::generateCategoryColorStr(),
        .trend = TrendMath::add(maxTrend, GenerateUtil::generateTrendDelta()),
        .syncTime = now,
        .userId = userId });
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<std::optional<Tag>(SqlConnection &)> job
        = [stamped, colourGiven, userId, now](SqlConnection &c) {
              return c.immediateTransaction([&] { return insertOn(c, stamped, colourGiven, userId, now); });
          };
    QCoro::Task<std::optional<Tag>> storing = db->run(std::move(job));
    const std::optional<Tag> stored = co_await storing;
    if (notify) {
        TagDao::instance().refreshStream();
    }
    co_return stored;
}

QCoro::Task<int> TagRepository::update(Tag tag)
{
    const QString id = tag.tagIndexId;
    QCoro::Task<std::optional<Tag>> writing
        = EditStamp::writeOver(tagType(), id, std::move(tag), Clock::instance().nowMs());
    const std::optional<Tag> written = co_await writing;
    const bool stands = EditStamp::stands(tagType(), written);
    TagDao::instance().refreshStream();
    co_return stands ? 1 : 0;
}

QCoro::Task<int> TagRepository::remove(Tag tag)
{
    // The stored row is the base of the tombstone: the caller's copy may predate the answer to
    // its upload.
    QCoro::Task<SyncLocalRemoval::Removal> removing = SyncLocalRemoval::remove<Tag>(tagType(), tag.tagIndexId);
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
