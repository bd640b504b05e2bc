#include "core/sync/SyncDownloadApply.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/categories/CategoryService.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"
#include "core/model/RecordDecodeError.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncServerVersion.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

namespace tarnwick {

namespace {

// SQLite's default limit of bound parameters is 32766 on current builds but 999 on old ones.
constexpr int kDownloadInChunk = 500;

// How one record type is read from download rows and written to its table, worked out once per
// pass from the type's description.
struct DownloadTypePlan
{
    const SyncEntityDesc *desc = nullptr;
    QByteArray wireIdKey;
    FieldMap::Keys keys;
    // The row key of each field (ASCII, compared with the parsed keys without converting them),
    // and each field's value when the row leaves the key out.
    QList<QByteArray> wireKeys;
    // The field of each row key, for reading a row in one walk over its members.
    QHash<QString, qsizetype> fieldByWireKey;
    QList<FieldValue> defaults;
    QList<bool> tolerant;
    qsizetype idAt = -1, ownerIdAt = -1, serverRevAt = -1, syncStateAt = -1, isSampleAt = -1, uuidAt = -1,
              deleteTimeAt = -1, typeAt = -1;
    // How the rows are written: an update keeps this copy's `expanded`.
    SyncServerVersion::Writer writer;
};

QByteArray downloadWireKey(const SyncEntityDesc &desc, const QByteArray &field)
{
    if (field == "serverRev") {
        return QByteArrayLiteral("server_rev");
    }
    if (field == "lastModifiedBy") {
        return QByteArrayLiteral("last_modified_by");
    }
    if (field == "lastModifiedDeviceId") {
        return QByteArrayLiteral("last_modified_device_id");
    }
    if (field == desc.idField) {
        return desc.clientIdKeys.first().toLatin1();
    }
    return field;
}

DownloadTypePlan planFor(const SyncEntityDesc &desc)
{
    DownloadTypePlan plan;
    plan.desc = &desc;
    plan.wireIdKey = desc.clientIdKeys.first().toLatin1();
    const FieldMap blank = desc.normalize(FieldMap());
    plan.keys = blank.keys();
    for (qsizetype i = 0; i < plan.keys.size(); ++i) {
        const QByteArray &key = plan.keys.at(i);
        plan.wireKeys.append(downloadWireKey(desc, key));
        plan.fieldByWireKey.insert(QString::fromLatin1(plan.wireKeys.last()), i);
        const FieldValue *extra = desc.downloadDefaults.find(QByteArrayView(key));
        plan.defaults.append(extra ? *extra : blank.valueAt(i));
        plan.tolerant.append(desc.tolerantKeys.contains(key));
    }
    const auto at = [&plan](const char *name) { return plan.keys.indexOf(QByteArray(name)); };
    plan.idAt = at("id");
    plan.ownerIdAt = at("ownerId");
    plan.serverRevAt = at("serverRev");
    plan.syncStateAt = at("syncState");
    plan.isSampleAt = at("isSample");
    plan.uuidAt = at("uuid");
    plan.deleteTimeAt = at("deleteTime");
    plan.typeAt = at("type");
    plan.writer = SyncServerVersion::Writer::make(desc, { QByteArrayLiteral("expanded") });
    return plan;
}

// The stored state of a record that a downloaded row names.
struct DownloadLocalState
{
    qint64 syncState = 0;
    qint64 serverRev = 0;
    qint64 conflict = 0;
    qint64 syncTime = 0;
    qint64 version = 0;
    bool unsent() const { return SyncRecordRules::waitsForUpload(syncState); }
};

QHash<QString, DownloadLocalState> readLocalStates(
    SqlConnection &c, const SyncEntityDesc &desc, const QStringList &ids)
{
    QHash<QString, DownloadLocalState> found;
    found.reserve(ids.size());
    const QString idColumn = QString::fromLatin1(desc.idField);
    for (qsizetype from = 0; from < ids.size(); from += kDownloadInChunk) {
        const qsizetype n = std::min<qsizetype>(kDownloadInChunk, ids.size() - from);
        QList<FieldValue> args;
        args.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            args.append(ids.at(from + i));
        }
        const QString sql = QStringLiteral(
            "SELECT %1, syncState, serverRev, syncConflictState, syncTime, version FROM %2 WHERE %1 IN (%3)")
                                .arg(idColumn, desc.table, SyncDownloadApply::_inPlaceholders(int(n)));
        c.queryRows(
            sql, args, [](const FieldMap::Keys &) {},
            [&](FieldValue *row) {
                if (row[0].isText() && !row[0].text().isEmpty()) {
                    found.insert(row[0].text(),
                        { row[1].integer(), row[2].integer(), row[3].integer(), row[4].integer(),
                            row[5].integer() });
                }
            });
    }
    return found;
}

// The payloads of the changes of this type the user gave up after a refusal, by record.
QHash<QString, QString> readGivenUp(SqlConnection &c, const SyncEntityDesc &desc, qint64 userId)
{
    QHash<QString, QString> found;
    const ResultSet rows
        = c.query(QStringLiteral("SELECT entityId, payloadJson FROM SyncV2PendingMutation WHERE "
                                 "userId = ? AND entityType = ? AND state = ?"),
            { userId, desc.entityType, SyncRecordRules::kGivenUp });
    for (int r = 0; r < rows.rowCount(); ++r) {
        found.insert(rows.at(r, 0).text(), rows.at(r, 1).text());
    }
    return found;
}

bool isConstraintFailure(const DbError &error)
{
    return error.primaryCode() == SQLITE_CONSTRAINT;
}

class DownloadTypeApplier
{
public:
    DownloadTypeApplier(SqlConnection &c, const SyncEntityDesc &desc, qint64 userId, qint64 nowMs,
        SyncDownloadApply::Outcome &outcome)
        : m_c(c)
        , m_plan(planFor(desc))
        , m_userId(userId)
        , m_nowMs(nowMs)
        , m_outcome(outcome)
    {
    }

    SyncApplyCounts run(const QJsonArray &rows)
    {
        m_counts.rows = int(rows.size());
        QStringList ids;
        QList<QJsonObject> objects;
        ids.reserve(rows.size());
        objects.reserve(rows.size());
        for (const QJsonValue &value : rows) {
            if (!value.isObject()) {
                continue;
            }
            QJsonObject row = value.toObject();
            const QJsonValue id = row.value(QLatin1StringView(m_plan.wireIdKey));
            if (!id.isString()) {
                continue;
            }
            QString text = id.toString();
            if (!text.isEmpty()) {
                ids.append(std::move(text));
                objects.append(std::move(row));
            }
        }
        QStringList unique = ids;
        unique.removeDuplicates();
        const QHash<QString, DownloadLocalState> local = readLocalStates(m_c, *m_plan.desc, unique);
        m_givenUp = readGivenUp(m_c, *m_plan.desc, m_userId);
        m_serverHeld = SyncV2PendingMutationDao::serverHeldOn(m_c, m_plan.desc->entityType, m_userId);
        for (qsizetype r = 0; r < objects.size(); ++r) {
            const QString &id = ids.at(r);
            const QJsonObject &row = objects.at(r);
            try {
                applyRow(id, row, local);
            } catch (const RecordDecodeError &e) {
                reject(id, e.message());
            } catch (const DbError &e) {
                if (!isConstraintFailure(e)) {
                    throw;
                }
                ++m_counts.failed;
                warn(id, QStringLiteral("refused by the table: ") + QString::fromUtf8(e.what()));
            }
        }
        m_counts.renamed = m_effects.renamed;
        m_outcome.logLines.append(m_effects.logLines);
        m_outcome.warningLines.append(m_effects.warningLines);
        for (const ChangeHub::Table table : std::as_const(m_effects.changed)) {
            if (!m_outcome.changed.contains(table)) {
                m_outcome.changed.append(table);
            }
        }
        m_outcome.uploadAsked = m_outcome.uploadAsked || m_effects.uploadAsked;
        m_outcome.goneLists.append(m_effects.goneLists);
        return m_counts;
    }

private:
    // Notes where each field's key sits among the members of `row`. A row that is written is read
    // whole: one walk over its members costs far less than a lookup by key for every field.
    void mapRow(const QJsonObject &row)
    {
        m_mappedRow = &row;
        // The rows of one reply mostly carry the same keys in the same places: when they are the
        // keys of the row mapped before, its places hold, and comparing keys in place costs less
        // than taking each key out as text.
        if (row.size() == m_layoutKeys.size()) {
            const QCborMap members = QCborMap::fromJsonObject(row);
            qsizetype at = 0;
            bool same = true;
            for (auto it = members.constBegin(), end = members.constEnd(); same && it != end; ++it, ++at) {
                same = it.key() == m_layoutKeys.at(at);
            }
            if (same) {
                return;
            }
        }
        m_layoutKeys.clear();
        m_memberAt.fill(-1, m_plan.keys.size());
        qsizetype at = 0;
        for (auto it = row.constBegin(), end = row.constEnd(); it != end; ++it, ++at) {
            const QString key = it.key();
            const auto field = m_plan.fieldByWireKey.constFind(key);
            if (field != m_plan.fieldByWireKey.constEnd()) {
                m_memberAt[*field] = at;
            }
            m_layoutKeys.append(QCborValue(key));
        }
    }
    // The row's value of field `at`: undefined when the row leaves the key out.
    QJsonValue member(const QJsonObject &row, qsizetype at) const
    {
        if (m_mappedRow != &row) {
            return row.value(QLatin1StringView(m_plan.wireKeys.at(at)));
        }
        const qsizetype found = m_memberAt.at(at);
        return found < 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue((row.constBegin() + found).value());
    }

    qint64 readInt(const QJsonObject &row, qsizetype at)
    {
        const QJsonValue v = member(row, at);
        if (m_plan.tolerant.at(at)) {
            return SyncJson::asInt(v, m_plan.defaults.at(at).integer());
        }
        if (v.isUndefined() || v.isNull()) {
            return m_plan.defaults.at(at).integer();
        }
        const FieldValue f = FieldValue::fromJson(v);
        if (!f.isInteger()) {
            throw wrongKind(at, QStringLiteral("not an integer"));
        }
        return f.integer();
    }

    void reject(const QString &id, const QString &why)
    {
        ++m_counts.rejected;
        warn(id, QStringLiteral("row passed over: ") + why);
    }
    void warn(const QString &id, const QString &what)
    {
        m_outcome.warningLines.append(
            QStringLiteral("sync v2 pull apply(%1): %2 %3").arg(m_plan.desc->entityType, id, what));
    }

    void applyRow(const QString &id, const QJsonObject &row, const QHash<QString, DownloadLocalState> &local)
    {
        m_mappedRow = nullptr;
        const qint64 rev = readInt(row, m_plan.serverRevAt);
        const auto found = local.constFind(id);
        bool givenUp = false;
        if (found != local.constEnd()) {
            if (found->conflict == 1) {
                ++m_counts.skippedConflict;
                return;
            }
            // Changes made here and not yet sent stay; the upload reports the conflict. A change
            // the user gave up after a refusal is not kept: it yields to the server's row, also
            // to one of the revision it was based on (the server refused it and kept that one).
            if (found->unsent()) {
                const auto payload = m_givenUp.constFind(id);
                givenUp = payload != m_givenUp.constEnd()
                    && !SyncRecordRules::isLocalNewerThanSentPayload(
                        found->syncTime, found->version, *payload);
                if (!givenUp) {
                    ++m_counts.skippedUnsent;
                    markHeld(id, *found, rev);
                    return;
                }
            }
            const bool tombstoneYields = found->syncState == -2 && m_plan.desc->tombstoneYieldsToAnyRev;
            if (!givenUp && !tombstoneYields && found->serverRev >= rev) {
                ++m_counts.skippedServerRev;
                return;
            }
        }
        mapRow(row);
        const qint64 state = readInt(row, m_plan.syncStateAt);
        if (state != 100 && state != -1) {
            reject(id, QStringLiteral("syncState %1").arg(state));
            return;
        }
        if (rev < 1) {
            reject(id, QStringLiteral("server_rev %1").arg(rev));
            return;
        }
        const SyncEntityDesc &desc = *m_plan.desc;
        const qint64 deleteTime = m_plan.deleteTimeAt >= 0 ? readInt(row, m_plan.deleteTimeAt) : 0;
        const bool isNote = m_plan.typeAt >= 0 && desc.entityType == QLatin1String("todo")
            && readInt(row, m_plan.typeAt) == 3;
        SyncServerVersion::Version &version = m_version;
        version.id = id;
        version.state = state;
        version.rev = rev;
        version.deleteTime = deleteTime;
        version.values.clear();
        if (!SyncServerVersion::keepsNoRow(desc, state, deleteTime)) {
            readRowValues(row, version.values);
            if (m_plan.isSampleAt >= 0) {
                version.values[m_plan.isSampleAt] = 0;
            }
            if (desc.zeroUuid && m_plan.uuidAt >= 0) {
                version.values[m_plan.uuidAt] = 0;
            }
        }
        const bool present = found != local.constEnd();
        SyncServerVersion::Settle settle;
        settle.present = present;
        settle.mayBeMarked = m_serverHeld.contains(id) || m_givenUp.contains(id);
        const SyncServerVersion::Outcome outcome
            = SyncServerVersion::takeOn(m_c, m_plan.writer, version, settle, m_userId, m_nowMs, m_effects);
        switch (outcome) {
        case SyncServerVersion::Outcome::Removed:
            ++m_counts.deleted;
            m_counts.noteDeleted += isNote ? 1 : 0;
            break;
        case SyncServerVersion::Outcome::Written:
            ++(present ? m_counts.updated : m_counts.inserted);
            (present ? m_counts.noteUpdated : m_counts.noteInserted) += isNote ? 1 : 0;
            break;
        case SyncServerVersion::Outcome::NotInserted:
            ++m_counts.failed;
            warn(id, QStringLiteral("not inserted: the id came twice in one reply"));
            return;
        case SyncServerVersion::Outcome::ChangedSince:
        case SyncServerVersion::Outcome::Gone:
            return;
        }
        if (givenUp) {
            m_outcome.logLines.append(QStringLiteral(
                "sync v2 pull apply(%1): %2 takes the server's version over a change given up here")
                                          .arg(desc.entityType, id));
        }
    }

    // A record with changes not yet sent and no revision here that the server sends a row of: the
    // server holds it (a row kept from before revisions were stored, a copy taken without one), so
    // nothing here may take it for a record the server never had, whatever becomes of its change.
    void markHeld(const QString &id, const DownloadLocalState &here, qint64 rev)
    {
        if (here.serverRev >= 1 || rev < 1 || m_serverHeld.contains(id)) {
            return;
        }
        SyncV2PendingMutationDao::setServerHeldOn(m_c, m_plan.desc->entityType, id, m_userId, true);
        m_serverHeld.insert(id);
    }

    // The row's values in the record's field order under the local names, checked against the
    // kinds of the record's fields (integer fields take integers, or other numbers cut to their
    // integer part; text fields take text); keys left out take the defaults of the download.
    // Fills `values`, a buffer kept from row to row so that a pass allocates no list per row.
    void readRowValues(const QJsonObject &row, QList<FieldValue> &values) const
    {
        const qsizetype n = m_plan.keys.size();
        values.clear();
        values.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            if (i == m_plan.idAt) {
                values.append(FieldValue());
                continue;
            }
            const QJsonValue v = member(row, i);
            const FieldValue &fallback = m_plan.defaults.at(i);
            if (m_plan.tolerant.at(i)) {
                values.append(SyncJson::asInt(v, fallback.integer()));
            } else if (v.isUndefined() || v.isNull()) {
                values.append(i == m_plan.ownerIdAt && m_plan.desc->ownerDefaultsToUser ? FieldValue(m_userId)
                                                                                        : fallback);
            } else if (fallback.isText()) {
                if (!v.isString()) {
                    throw wrongKind(i, QStringLiteral("not text"));
                }
                values.append(v.toString());
            } else {
                const FieldValue number = FieldValue::fromJson(v);
                if (number.isInteger()) {
                    values.append(number);
                } else if (number.isDouble() && std::isfinite(number.real())
                    && std::abs(number.real()) < 9.2e18) {
                    values.append(qint64(number.real()));
                } else {
                    throw wrongKind(i, QStringLiteral("not an integer"));
                }
            }
        }
    }
    RecordDecodeError wrongKind(qsizetype at, const QString &problem) const
    {
        return RecordDecodeError(QLatin1StringView(m_plan.desc->entityType.toLatin1()),
            QLatin1StringView(m_plan.keys.at(at)), problem);
    }

    SqlConnection &m_c;
    DownloadTypePlan m_plan;
    qint64 m_userId;
    qint64 m_nowMs;
    SyncDownloadApply::Outcome &m_outcome;
    SyncApplyCounts m_counts;
    // The payloads of the changes given up here, by record.
    QHash<QString, QString> m_givenUp;
    // The ids of the type's records marked as held by the server without a revision here.
    QSet<QString> m_serverHeld;
    // Where the fields sit among the members of the row last mapped.
    const QJsonObject *m_mappedRow = nullptr;
    QList<qsizetype> m_memberAt;
    // The keys of the row last mapped, in their order.
    QList<QCborValue> m_layoutKeys;
    // The version being written, its values kept from row to row so that a pass allocates no
    // list per row.
    SyncServerVersion::Version m_version;
    // What writing the versions did beside their rows.
    SyncServerVersion::Effects m_effects;
};

QString applyLogLine(const QString &type, const SyncApplyCounts &n)
{
    return QStringLiteral(
        "sync v2 pull apply(%1): rows=%2, insert=%3, update=%4, delete=%5, "
        "note={insert:%6,update:%7,delete:%8}, skip={conflict:%9, serverRev:%10, unsent:%11}, "
        "rejected=%12, failed=%13")
        .arg(type)
        .arg(n.rows)
        .arg(n.inserted)
        .arg(n.updated)
        .arg(n.deleted)
        .arg(n.noteInserted)
        .arg(n.noteUpdated)
        .arg(n.noteDeleted)
        .arg(n.skippedConflict)
        .arg(n.skippedServerRev)
        .arg(n.skippedUnsent)
        .arg(n.rejected)
        .arg(n.failed);
}

} // namespace

QString SyncDownloadApply::_inPlaceholders(int count)
{
    return count < 1 ? QStringLiteral("NULL") : SqlBuilder::marks(count);
}

SyncDownloadApply::Outcome SyncDownloadApply::applyPass(
    SqlConnection &c, const QHash<QString, QJsonArray> &rowsByType, qint64 userId, qint64 nowMs, qint64 epoch)
{
    Outcome outcome;
    bool any = false;
    for (const SyncEntityDesc *desc : SyncEntityDesc::downloaded()) {
        any = any || !rowsByType.value(desc->entityType).isEmpty();
    }
    if (!any) {
        return outcome;
    }
    c.immediateTransaction([&] {
        // Checked once the transaction holds the file: a sign-out that began after the run looked
        // has not emptied the tables yet, or has emptied them and must find them empty.
        SyncEpoch::requireCurrent(epoch);
        for (const SyncEntityDesc *desc : SyncEntityDesc::downloaded()) {
            const QJsonArray rows = rowsByType.value(desc->entityType);
            if (rows.isEmpty()) {
                continue;
            }
            DownloadTypeApplier applier(c, *desc, userId, nowMs, outcome);
            const SyncApplyCounts counts = applier.run(rows);
            outcome.counts.insert(desc->entityType, counts);
            if (counts.statements() > 0 && !outcome.changed.contains(desc->stream)) {
                outcome.changed.append(desc->stream);
            }
            if (counts.statements() > 0 || counts.rejected > 0 || counts.failed > 0) {
                outcome.logLines.append(applyLogLine(desc->entityType, counts));
            }
        }
    });
    return outcome;
}

QCoro::Task<SyncDownloadApply::Outcome> SyncDownloadApply::apply(
    QHash<QString, QJsonArray> rowsByType, qint64 userId)
{
    const qint64 nowMs = Clock::instance().nowMs();
    const qint64 epoch = SyncEpoch::syncEpoch();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<Outcome(SqlConnection &)> job
        = [rows = std::move(rowsByType), userId, nowMs, epoch](
              SqlConnection &c) { return applyPass(c, rows, userId, nowMs, epoch); };
    QCoro::Task<Outcome> running = db->run(std::move(job));
    Outcome outcome = co_await running;
    for (const QString &line : std::as_const(outcome.logLines)) {
        LogUtil::d(line);
    }
    for (const QString &line : std::as_const(outcome.warningLines)) {
        LogUtil::w(line);
    }
    for (const ChangeHub::Table table : std::as_const(outcome.changed)) {
        ChangeHub::instance().notify(table);
    }
    CategoryService::leaveGoneLists(outcome.goneLists);
    if (outcome.uploadAsked) {
        SyncV2All::startPushTask();
    }
    co_return outcome;
}

} // namespace tarnwick
