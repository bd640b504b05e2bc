#include "core/sync/SyncRecordRules.h"

#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QJsonObject>

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace tarnwick {

namespace {
// The data of the rules. Sync states: 0 new here, 1 edited here, -1 deleted here, -2 deletion
// confirmed, 100 in step with the server.
constexpr qint64 kChangedStates[] = { 0, 1, -1 };
constexpr qint64 kUnsentLiveStates[] = { 0, 1 };
constexpr qint64 kNewStates[] = { 0 };
constexpr qint64 kDeletedStates[] = { -1, -2 };
constexpr qint64 kDeletedHere = -1;
// The lowest revision the server gives a record it stores.
constexpr qint64 kFirstRevision = 1;
constexpr const char *kServerMayHoldStates[] = { "inflight", "conflict", "server_held" };
// The rows of a creation still to be sent or awaiting its answer.
constexpr const char *kOnItsWayStates[] = { "pending", "inflight" };
constexpr qint64 kEdited = 1;
// The deletion time of a task deleted for good; one moved to the trash has the time it went there.
constexpr qint64 kDeletedForGoodTime = 1;
// The payload keys of the stamps a mutation was sent with, each read from the first key present.
constexpr const char *kSentTimeKeys[] = { "syncTime", "sync_time" };
constexpr const char *kSentVersionKeys[] = { "version" };

template <std::size_t N> bool isIn(qint64 value, const qint64 (&set)[N])
{
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

template <std::size_t N> QString sqlList(const qint64 (&set)[N])
{
    QStringList items;
    for (const qint64 value : set) {
        items.append(QString::number(value));
    }
    return items.join(QStringLiteral(", "));
}

template <std::size_t N> QString sqlTexts(const char *const (&set)[N])
{
    QStringList items;
    for (const char *value : set) {
        items.append(QStringLiteral("'%1'").arg(QLatin1String(value)));
    }
    return items.join(QStringLiteral(", "));
}

// The states of a record the upload of `desc`'s type sends: a deletion the server never saw only
// where the type sends one (it has no drop rule for it).
QString sentStatesSql(const SyncEntityDesc &desc)
{
    return desc.drop == SyncEntityDesc::Drop::None ? sqlList(kChangedStates) : sqlList(kUnsentLiveStates);
}

// `alias`'s revision, an absent one read as none.
QString revisionOf(const QString &alias)
{
    return QStringLiteral("IFNULL(%1.serverRev, 0)").arg(alias);
}

// The rows of SyncV2PendingMutation under `rows` that belong to the record under `alias`.
QString rowsOfRecord(const SyncEntityDesc &desc, const QString &alias, const QString &rows)
{
    return QStringLiteral("%1.userId = %2.userId AND %1.entityType = '%3' AND %1.entityId = %2.%4")
        .arg(rows, alias, desc.entityType, QString::fromLatin1(desc.idField));
}

// A number the mutation under `rows` was sent with, read from the first of `keys` its payload holds
// (0 when it holds none or cannot be read).
template <std::size_t N> QString sentNumber(const QString &rows, const char *const (&keys)[N])
{
    QStringList paths;
    for (const char *key : keys) {
        paths.append(QStringLiteral("json_extract(%1.payloadJson, '$.%2')").arg(rows, QLatin1String(key)));
    }
    return QStringLiteral(
        "(CASE WHEN json_valid(%1.payloadJson) THEN CAST(COALESCE(%2, 0) AS INTEGER) ELSE 0 END)")
        .arg(rows, paths.join(QStringLiteral(", ")));
}

template <std::size_t N> qint64 sentNumber(const QJsonObject &payload, const char *const (&keys)[N])
{
    qint64 value = 0;
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        value = SyncJson::asInt(payload.value(QLatin1String(*key)), value);
    }
    return value;
}
} // namespace

const QString SyncRecordRules::kServerHeld = QStringLiteral("server_held");
const QString SyncRecordRules::kGivenUp = QStringLiteral("given_up");

bool SyncRecordRules::waitsForUpload(qint64 syncState)
{
    return isIn(syncState, kChangedStates);
}

QString SyncRecordRules::waitsForUploadSql(const QString &alias)
{
    return QStringLiteral("%1.syncState IN (%2)").arg(alias, sqlList(kChangedStates));
}

QString SyncRecordRules::serverMayHoldRowSql(const QString &alias)
{
    return QStringLiteral("(%1.state IN (%2) OR %1.baseRev >= %3)")
        .arg(alias, sqlTexts(kServerMayHoldStates))
        .arg(kFirstRevision);
}

bool SyncRecordRules::unknownToServer(const SyncRecordFacts &facts)
{
    return facts.serverRev < kFirstRevision && !facts.serverMayHold;
}

QString SyncRecordRules::unknownToServerSql(const SyncEntityDesc &desc, const QString &alias, bool setsAsideOne)
{
    return QStringLiteral("(%1 < %2 AND NOT EXISTS (SELECT 1 FROM SyncV2PendingMutation m WHERE %3%4 AND %5))")
        .arg(revisionOf(alias))
        .arg(kFirstRevision)
        .arg(rowsOfRecord(desc, alias, QStringLiteral("m")),
            setsAsideOne ? QStringLiteral(" AND m.mutationId != ?") : QString(),
            serverMayHoldRowSql(QStringLiteral("m")));
}

bool SyncRecordRules::neverSeenDeletion(const SyncRecordFacts &facts)
{
    return facts.syncState == kDeletedHere && unknownToServer(facts);
}

QString SyncRecordRules::neverSeenDeletionSql(const SyncEntityDesc &desc, const QString &alias)
{
    return QStringLiteral("(%1.syncState = %2 AND %3)")
        .arg(alias)
        .arg(kDeletedHere)
        .arg(unknownToServerSql(desc, alias, false));
}

QString SyncRecordRules::neverStoredSql(const SyncEntityDesc &desc, const QString &alias, bool setsAsideOne)
{
    return QStringLiteral("(%1.syncState IN (%2) AND %3)")
        .arg(alias, desc.editMarksNewEdited ? sqlList(kUnsentLiveStates) : sqlList(kNewStates),
            unknownToServerSql(desc, alias, setsAsideOne));
}

bool SyncRecordRules::isLocalNewerThanSentPayload(qint64 syncTime, qint64 version, const QString &payloadJson)
{
    const QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(payloadJson);
    return syncTime > sentNumber(payload, kSentTimeKeys) || version > sentNumber(payload, kSentVersionKeys);
}

QString SyncRecordRules::localNewerThanSentSql(const QString &alias, const QString &rows)
{
    return QStringLiteral("(%1.syncTime > %2 OR %1.version > %3)")
        .arg(alias, sentNumber(rows, kSentTimeKeys), sentNumber(rows, kSentVersionKeys));
}

QString SyncRecordRules::holdsChangeSql(const SyncEntityDesc &desc, const QString &alias)
{
    const QString g = QStringLiteral("g");
    const QString givenUpUnchanged
        = QStringLiteral(
            "EXISTS (SELECT 1 FROM SyncV2PendingMutation g WHERE %1 AND g.state = '%2' AND NOT %3)")
              .arg(rowsOfRecord(desc, alias, g), kGivenUp, localNewerThanSentSql(alias, g));
    return QStringLiteral("((%1.syncState IN (%2) OR (%3 < %4 AND %1.syncState NOT IN (%5))) AND NOT %6)")
        .arg(alias, sqlList(kUnsentLiveStates), revisionOf(alias))
        .arg(kFirstRevision)
        .arg(sqlList(kDeletedStates), givenUpUnchanged);
}

QString SyncRecordRules::unsentParentSql(const SyncEntityDesc &parent, const QString &alias)
{
    const QString unsent = QStringLiteral("(%1 < %2 AND %3.syncState IN (%4))")
                               .arg(revisionOf(alias))
                               .arg(kFirstRevision)
                               .arg(alias, sentStatesSql(parent));
    if (parent.drop == SyncEntityDesc::Drop::None) {
        return unsent;
    }
    // A deletion the server never saw is settled here, and what names the record then leaves it
    // (SyncLocalRemoval::releaseOn): until then, a record naming it would name what the server
    // never had.
    return QStringLiteral("(%1 OR %2)").arg(unsent, neverSeenDeletionSql(parent, alias));
}

QString SyncRecordRules::creationOnItsWaySql(const SyncEntityDesc &desc, const QString &alias)
{
    return QStringLiteral(
        "(%1 < %2 AND EXISTS (SELECT 1 FROM SyncV2PendingMutation m WHERE %3 AND m.action = "
        "'upsert' AND m.state IN (%4)))")
        .arg(revisionOf(alias))
        .arg(kFirstRevision)
        .arg(rowsOfRecord(desc, alias, QStringLiteral("m")), sqlTexts(kOnItsWayStates));
}

bool SyncRecordRules::goneForGood(const SyncEntityDesc &desc, qint64 syncState, qint64 deleteTime)
{
    return isIn(syncState, kDeletedStates) && !(desc.hasTrash && deleteTime > kDeletedForGoodTime);
}

QString SyncRecordRules::notGoneForGoodSql(const SyncEntityDesc &desc, const QString &alias)
{
    QString sql = QStringLiteral("%1.syncState NOT IN (%2)").arg(alias, sqlList(kDeletedStates));
    if (desc.hasTrash) {
        sql += QStringLiteral(" OR %1.deleteTime > %2").arg(alias).arg(kDeletedForGoodTime);
    }
    return QStringLiteral("(") + sql + QStringLiteral(")");
}

qint64 SyncRecordRules::editedState(const SyncEntityDesc &desc, qint64 syncState)
{
    if (isIn(syncState, kDeletedStates) || (!desc.editMarksNewEdited && isIn(syncState, kNewStates))) {
        return syncState;
    }
    return kEdited;
}

} // namespace tarnwick
