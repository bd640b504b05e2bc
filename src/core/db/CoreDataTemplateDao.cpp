/*
 * Stores and reads rows of table Template by turning each call into a condition, bound values or a
 * JSON record, which DaoSupport or RecordUpdate carries out as a coroutine. Writes that ask for it
 * then raise the table's event on ChangeHub through refreshStream, which callers can also use
 * directly.
 */
#include "core/db/CoreDataTemplateDao.h"

#include "core/base/LogUtil.h"
#include "core/db/DaoSupport.h"
#include "core/db/RecordUpdate.h"

namespace tarnwick {

namespace {
const QString kTemplateTable = QStringLiteral("Template");
const QString kTemplateByTextId = QStringLiteral("templateIndexId = ?");
} // namespace

CoreDataTemplateDao &CoreDataTemplateDao::instance()
{
    static CoreDataTemplateDao dao;
    return dao;
}

QCoro::Task<qint64> CoreDataTemplateDao::insert(CoreDataTemplate record, bool notify)
{
    // Awaiting before the refresh lets a listener that reads again see the finished write. The
    // returned id is not examined, so the event goes out whatever it is.
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kTemplateTable, record.toJson());
    const qint64 id = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return id;
}

QCoro::Task<int> CoreDataTemplateDao::update(CoreDataTemplate record, bool notify)
{
    QCoro::Task<int> task
        = RecordUpdate::run(kTemplateTable, record.toJson(), kTemplateByTextId, { record.templateIndexId });
    const int changed = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return changed;
}

QCoro::Task<int> CoreDataTemplateDao::deleteByIndexId(QString templateIndexId)
{
    // Unlike insert and update, this does not call refreshStream; that is left to the caller.
    return DaoSupport::remove(kTemplateTable, kTemplateByTextId, { templateIndexId });
}

QCoro::Task<std::optional<CoreDataTemplate>> CoreDataTemplateDao::getByIndexId(QString templateIndexId)
{
    // No order is needed with the limit of 1, since templateIndexId is UNIQUE in the table.
    return DaoSupport::queryFirst<CoreDataTemplate>(
        SqlBuilder::select(kTemplateTable, kTemplateByTextId, {}, 1), { templateIndexId });
}

void CoreDataTemplateDao::refreshStream()
{
    LogUtil::d(QStringLiteral("CoreDataTemplateDao refreshStream"));
    ChangeHub::instance().notify(ChangeHub::Table::Template);
}

QCoro::Task<QList<CoreDataTemplate>> CoreDataTemplateDao::findNeedSync(qint64 userId)
{
    return DaoSupport::queryList<CoreDataTemplate>(
        SqlBuilder::select(
            kTemplateTable, QStringLiteral("userId = ? AND syncState IN (?, ?)"), QStringLiteral("id ASC")),
        { userId, qint64(0), qint64(-1) });
}

QCoro::Task<QList<CoreDataTemplate>> CoreDataTemplateDao::queryActiveByType(qint64 type, qint64 userId)
{
    // A row in state -1 is hidden here although findNeedSync still returns it; a nonzero
    // deleteTime hides a row in any state.
    return DaoSupport::queryList<CoreDataTemplate>(
        SqlBuilder::select(kTemplateTable,
            QStringLiteral("userId = ? AND type = ? AND syncState > -1 AND deleteTime = 0"),
            QStringLiteral("trend DESC, id DESC")),
        { userId, type });
}

} // namespace tarnwick
