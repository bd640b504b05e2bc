/*
 * Reads and writes the rows of table Summary through DaoSupport and RecordUpdate, addressing a
 * single row by its text id, summaryIndexId. Writers that announce a change await the database
 * task first and call refreshStream() afterwards, so a live query that reads again on the notice
 * finds the new rows. The notice goes through ChangeHub, which is also what the watch method's
 * live query names as its source. Parameters of the coroutines are taken by value because they
 * must outlive each suspension.
 */
#include "core/db/SummaryDao.h"

#include "core/base/LogUtil.h"
#include "core/db/DaoSupport.h"
#include "core/db/RecordUpdate.h"

namespace tarnwick {

namespace {
const QString kSummaryTable = QStringLiteral("Summary");
const QString kSummaryByTextId = QStringLiteral("summaryIndexId = ?");
} // namespace

SummaryDao &SummaryDao::instance()
{
    static SummaryDao dao;
    return dao;
}

QCoro::Task<qint64> SummaryDao::insert(Summary summary, bool notify)
{
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kSummaryTable, summary.toJson());
    const qint64 id = co_await task;
    // With `notify` false nothing is announced from here, so a caller writing several rows can
    // call refreshStream() once after the last.
    if (notify) {
        refreshStream();
    }
    co_return id;
}

QCoro::Task<int> SummaryDao::update(Summary summary, bool notify)
{
    QCoro::Task<int> task
        = RecordUpdate::run(kSummaryTable, summary.toJson(), kSummaryByTextId, { summary.summaryIndexId });
    const int changed = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return changed;
}

QCoro::Task<int> SummaryDao::deleteWithIndexId(QString summaryIndexId)
{
    // Hands the task straight back and sends no notice itself, unlike remove(), which deletes by
    // the same condition.
    return DaoSupport::remove(kSummaryTable, kSummaryByTextId, { summaryIndexId });
}

QCoro::Task<std::optional<Summary>> SummaryDao::getSummaryWithIndexId(QString summaryIndexId)
{
    return DaoSupport::queryFirst<Summary>(SqlBuilder::select(kSummaryTable, kSummaryByTextId), { summaryIndexId });
}

QCoro::Task<int> SummaryDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kSummaryTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> SummaryDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kSummaryTable, userId);
}

void SummaryDao::refreshStream()
{
    LogUtil::d(QStringLiteral("SummaryDao refreshStream"));
    ChangeHub::instance().notify(ChangeHub::Table::Summary);
}

QCoro::Task<std::optional<Summary>> SummaryDao::findByTypeAndDateRange(
    qint64 startDate, qint64 endDate, qint64 userId)
{
    // The values follow the marks from left to right: account, three sync states, summary type 2,
    // then the two dates. Where several rows share the dates, the one with the greatest syncTime
    // comes first.
    return DaoSupport::queryFirst<Summary>(
        SqlBuilder::select(kSummaryTable,
            QStringLiteral(
                "userId = ? and syncState in (?,?,?) and summaryType = ? AND startDate = ? AND endDate = ?"),
            QStringLiteral("syncTime DESC"), 1),
        { userId, qint64(0), qint64(1), qint64(100), qint64(2), startDate, endDate });
}

std::unique_ptr<LiveQuery<std::optional<Summary>>> SummaryDao::watchSummaryByTypeAndDateRange(
    qint64 startDate, qint64 endDate, qint64 userId)
{
    // The dates and account are captured by value, since the query runs again long after this call
    // has returned.
    return std::make_unique<LiveQuery<std::optional<Summary>>>(
        QList { ChangeHub::Table::Summary }, [startDate, endDate, userId] {
            return SummaryDao::instance().findByTypeAndDateRange(startDate, endDate, userId);
        });
}

QCoro::Task<std::optional<Summary>> SummaryDao::findWeekSummary(
    qint64 startDate, qint64 endDate, qint64 windowFrom, qint64 windowTo, qint64 userId)
{
    // The date comparison in the order is 1 for an exact match and 0 otherwise, so an exact row
    // with syncTime 5 still beats another in the window with syncTime 9. The exact row must itself
    // start inside the window to be found. The window's values are bound before the dates because
    // the WHERE marks precede the ORDER BY marks.
    return DaoSupport::queryFirst<Summary>(
        SqlBuilder::select(kSummaryTable,
            QStringLiteral("userId = ? AND syncState in (0, 1, 100) AND summaryType = 2 AND startDate >= ? "
                           "AND startDate < ?"),
            QStringLiteral("(startDate = ? AND endDate = ?) DESC, syncTime DESC"), 1),
        { userId, windowFrom, windowTo, startDate, endDate });
}

QCoro::Task<QList<Summary>> SummaryDao::findNeedSync(qint64 userId)
{
    // State -1 is included here although the week lookups skip it, while their state 100 is left
    // out.
    return DaoSupport::queryList<Summary>(
        SqlBuilder::select(kSummaryTable, QStringLiteral("userId = ? AND syncState in (0, 1, -1)")), { userId });
}

QCoro::Task<int> SummaryDao::remove(Summary summary, bool notify)
{
    QCoro::Task<int> task = DaoSupport::remove(kSummaryTable, kSummaryByTextId, { summary.summaryIndexId });
    const int deleted = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return deleted;
}

} // namespace tarnwick
