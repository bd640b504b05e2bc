/*
 * Reads and writes the rows of table Tag, with single rows addressed by their text id, tagIndexId.
 * Inserts, updates and removals await the database task and then, if asked, call refreshStream(),
 * which tells ChangeHub that the table changed. The list watched by watchTagList() names that same
 * table and reads through getTagList(), so both give the same rows for one query. Lookups by title
 * or search text do not filter by account, whereas the list query does.
 */
#include "core/db/TagDao.h"

#include "core/base/LogUtil.h"
#include "core/db/DaoSupport.h"
#include "core/db/RecordUpdate.h"

namespace tarnwick {

namespace {
const QString kTagTable = QStringLiteral("Tag");
const QString kTagByTextId = QStringLiteral("tagIndexId = ?");
} // namespace

TagDao &TagDao::instance()
{
    static TagDao dao;
    return dao;
}

QCoro::Task<qint64> TagDao::insert(Tag tag, bool notify)
{
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kTagTable, tag.toJson());
    const qint64 id = co_await task;
    // The notice depends on `notify` alone: it is sent even when the insert was ignored and `id`
    // is 0.
    if (notify) {
        refreshStream();
    }
    co_return id;
}

QCoro::Task<int> TagDao::update(Tag tag, bool notify)
{
    QCoro::Task<int> task = RecordUpdate::run(kTagTable, tag.toJson(), kTagByTextId, { tag.tagIndexId });
    const int changed = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return changed;
}

QCoro::Task<int> TagDao::deleteFromIndexId(QString tagIndexId)
{
    // Sends no notice itself; remove() deletes by the same condition and can announce it.
    return DaoSupport::remove(kTagTable, kTagByTextId, { tagIndexId });
}

QCoro::Task<std::optional<Tag>> TagDao::getTagWithTagIndexId(QString tagIndexId)
{
    return DaoSupport::queryFirst<Tag>(SqlBuilder::select(kTagTable, kTagByTextId), { tagIndexId });
}

QCoro::Task<std::optional<Tag>> TagDao::getTagWithTitle(QString title)
{
    return DaoSupport::queryFirst<Tag>(SqlBuilder::select(kTagTable, QStringLiteral("title = ?")), { title });
}

QCoro::Task<int> TagDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kTagTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> TagDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kTagTable, userId);
}

QCoro::Task<qint64> TagDao::queryMaxTrend()
{
    // On an empty table MAX still yields one row, holding NULL, rather than no row.
    return DaoSupport::firstInteger(QStringLiteral("SELECT MAX(trend) as maxTrend FROM Tag"));
}

void TagDao::refreshStream()
{
    LogUtil::d(QStringLiteral("TagDao refreshStream"));
    ChangeHub::instance().notify(ChangeHub::Table::Tag);
}

// Builds the text and its values together without running them. Values must stay in the order of
// the conditions, the account first and the sync states after it, because the marks are
// positional.
std::pair<QString, QList<FieldValue>> TagDao::listStatement(const TagQueryDTO &query)
{
    SqlWhere where;
    where.add(QStringLiteral("userId = ?"), { qint64(query.userId) });
    where.addList(QStringLiteral("syncState"), query.syncStateList, SqlWhere::ListForm::AlwaysIn);
    return { SqlBuilder::select(kTagTable, where.text()), where.args() };
}

QCoro::Task<QList<Tag>> TagDao::getTagList(TagQueryDTO query)
{
    const auto [sql, args] = listStatement(query);
    return DaoSupport::queryList<Tag>(sql, args);
}

std::unique_ptr<LiveQuery<QList<Tag>>> TagDao::watchTagList(TagQueryDTO query)
{
    // The query is copied into the lambda, so later changes to the caller's object do not affect
    // what is watched.
    return std::make_unique<LiveQuery<QList<Tag>>>(
        QList { ChangeHub::Table::Tag }, [query] { return TagDao::instance().getTagList(query); });
}

QCoro::Task<QList<Tag>> TagDao::getTagListWithTagIndexId(QString tagIndexId)
{
    return DaoSupport::queryList<Tag>(SqlBuilder::select(kTagTable, kTagByTextId), { tagIndexId });
}

QCoro::Task<QList<Tag>> TagDao::queryTagListWithSearchText(QString searchText)
{
    // "work" becomes the pattern "%work%"; an empty text becomes "%%", which matches every title
    // that is not NULL. Rows in sync state -1 fail the strict comparison.
    return DaoSupport::queryList<Tag>(
        SqlBuilder::select(kTagTable, QStringLiteral("syncState > ? AND title LIKE ?")),
        { qint64(-1), QLatin1Char('%') + searchText + QLatin1Char('%') });
}

QCoro::Task<QList<Tag>> TagDao::queryTagListWithSearchTextList(QStringList titles)
{
    // The sync state's value goes in first because its mark stands before the title list: three
    // titles give four values.
    QList<FieldValue> args { qint64(-1) };
    // The const view keeps the loop from detaching the list, which would copy it when its data is
    // shared.
    for (const QString &title : std::as_const(titles)) {
        args.append(title);
    }
    return DaoSupport::queryList<Tag>(SqlBuilder::select(kTagTable,
                                          QStringLiteral("syncState > ? AND title IN (")
                                              + SqlBuilder::marks(titles.size()) + QLatin1Char(')')),
        args);
}

QCoro::Task<int> TagDao::remove(Tag tag, bool refreshStream)
{
    QCoro::Task<int> task = DaoSupport::remove(kTagTable, kTagByTextId, { tag.tagIndexId });
    const int deleted = co_await task;
    if (refreshStream) {
        // The parameter hides the method of the same name, so the call has to go through `this`.
        this->refreshStream();
    }
    co_return deleted;
}

} // namespace tarnwick
