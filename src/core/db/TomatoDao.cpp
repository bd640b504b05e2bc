/*
 * Stores focus records in table Tomato and finds them by row number or by text id. Updates and
 * deletes go by the row number `id`, while getTomatoWithIndexId() goes by the text id. deleteAll()
 * notifies ChangeHub itself; after the other writes the caller calls refreshStream().
 * repairLegacyUserIdIfSafe() first reads the owners and then decides whether to hand over unowned
 * rows.
 */
#include "core/db/TomatoDao.h"

#include "core/base/LogUtil.h"
#include "core/db/DaoSupport.h"
#include "core/db/RecordUpdate.h"

#include <QSet>

namespace tarnwick {

namespace {
const QString kTomatoTable = QStringLiteral("Tomato");
const QString kByRowId = QStringLiteral("id = ?");

// A record that has no row number yet binds an empty FieldValue instead of a made-up number such
// as 0.
FieldValue rowId(const Tomato &tomato)
{
    return tomato.id ? FieldValue(*tomato.id) : FieldValue();
}
} // namespace

TomatoDao &TomatoDao::instance()
{
    static TomatoDao dao;
    return dao;
}

QCoro::Task<qint64> TomatoDao::insertTomato(Tomato tomato)
{
    return DaoSupport::insertIgnore(kTomatoTable, tomato.toJson());
}

QCoro::Task<int> TomatoDao::updateTomato(Tomato tomato)
{
    return RecordUpdate::run(kTomatoTable, tomato.toJson(), kByRowId, { rowId(tomato) });
}

void TomatoDao::addUpdate(Batch &batch, const Tomato &tomato)
{
    RecordUpdate::addTo(batch, kTomatoTable, tomato.toJson(), kByRowId, { rowId(tomato) });
}

QCoro::Task<int> TomatoDao::deleteTomato(Tomato tomato)
{
    return DaoSupport::remove(kTomatoTable, kByRowId, { rowId(tomato) });
}

QCoro::Task<std::optional<Tomato>> TomatoDao::getTomatoWithIndexId(QString tomatoIndexId)
{
    // Trimming serves this test alone: an id that is not blank is looked up exactly as given,
    // spaces included.
    if (tomatoIndexId.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Tomato>> task = DaoSupport::queryFirst<Tomato>(
        SqlBuilder::select(kTomatoTable, QStringLiteral("tomatoIndexId = ?"), {}, 1), { tomatoIndexId });
    co_return co_await task;
}

QCoro::Task<int> TomatoDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kTomatoTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> TomatoDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kTomatoTable, userId);
}

void TomatoDao::refreshStream()
{
    ChangeHub::instance().notify(ChangeHub::Table::Tomato);
}

QCoro::Task<int> TomatoDao::repairLegacyUserIdIfSafe(qint64 userId)
{
    if (userId <= 0) {
        co_return 0;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // Two distinct owners are enough to decide: at least one of them differs from `userId`. The
    // limit spares reading further ones.
    QCoro::Task<ResultSet> owners
        = db->rawQuery(QStringLiteral("SELECT DISTINCT userId FROM Tomato WHERE userId > 0 LIMIT 2"));
    const ResultSet rows = co_await owners;
    QList<qint64> found;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 owner = rows.at(r, 0).integer();
        if (owner > 0 && !found.contains(owner)) {
            found.append(owner);
        }
    }
    // For userId 7 the repair goes on when the owners found are {} or {7}, and stops for {9} as
    // well as for {7, 9}.
    if (!(found.isEmpty() || (found.size() == 1 && found.first() == userId))) {
        QStringList names;
        for (qint64 owner : std::as_const(found)) {
            names.append(QString::number(owner));
        }
        LogUtil::w(
            QStringLiteral("repairLegacyUserIdIfSafe skipped: multiple userIds detected: {%1}, current=%2")
                .arg(names.join(QStringLiteral(", ")))
                .arg(userId));
        co_return 0;
    }
    // Rows with -1 change and no others, so a record with owner 0 keeps it. Running the repair
    // again finds nothing left to change.
    QCoro::Task<int> update
        = db->rawUpdate(QStringLiteral("UPDATE Tomato SET userId = ? WHERE userId = -1"), { userId });
    const int changed = co_await update;
    if (changed > 0) {
        LogUtil::w(
            QStringLiteral("repairLegacyUserIdIfSafe updated rows=%1 to userId=%2").arg(changed).arg(userId));
    }
    co_return changed;
}

} // namespace tarnwick
