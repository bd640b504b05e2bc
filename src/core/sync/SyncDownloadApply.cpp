#include "core/sync/SyncDownloadApply.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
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
#include "core/sync/SyncUploadEngine.h"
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
    qsizetype idAt = -1, expandedAt = -1, userIdAt = -1, ownerIdAt = -1, serverRevAt = -1, syncStateAt = -1,
              syncTimeAt = -1, versionAt = -1, conflictAt = -1, isSampleAt = -1, uuidAt = -1,
              deleteTimeAt = -1, typeAt = -1, titleAt = -1;
    QString insertSql;
    QString updateSql;
    QString deleteSql;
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
    QStringList columns;
    QStringList sets;
    for (qsizetype i = 0; i < plan.keys.size(); ++i) {
        const QByteArray &key = plan.keys.at(i);
        plan.wireKeys.append(downloadWireKey(desc, key));
        plan.fieldByWireKey.insert(QString::fromLatin1(plan.wireKeys.last()), i);
        const FieldValue *extra = desc.downloadDefaults.find(QByteArrayView(key));
        plan.defaults.append(extra ? *extra : blank.valueAt(i));
        plan.tolerant.append(desc.tolerantKeys.contains(key));
        const QString column = QString::fromLatin1(key);
        columns.append(column);
        const auto at = [&](const char *name, qsizetype &slot) {
            if (key == name) {
                slot = i;
            }
        };
        at("id", plan.idAt);
        at("expanded", plan.expandedAt);
        at("userId", plan.userIdAt);
        at("ownerId", plan.ownerIdAt);
        at("serverRev", plan.serverRevAt);
        at("syncState", plan.syncStateAt);
        at("syncTime", plan.syncTimeAt);
        at("version", plan.versionAt);
        at("syncConflictState", plan.conflictAt);
        at("isSample", plan.isSampleAt);
        at("uuid", plan.uuidAt);
        at("deleteTime", plan.deleteTimeAt);
        at("type", plan.typeAt);
        at("title", plan.titleAt);
        if (key != "id" && key != "expanded") {
            sets.append(column + QStringLiteral(" = ?"));
        }
    }
    const QString idColumn = QString::fromLatin1(desc.idField);
    plan.insertSql = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                         .arg(desc.table, columns.join(QLatin1Char(',')),
                             SyncDownloadApply::_inPlaceholders(int(columns.size())));
    plan.updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                         .arg(desc.table, sets.join(QStringLiteral(", ")), idColumn);
    plan.deleteSql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(desc.table, idColumn);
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

// A title no other tag holds: "标题 (2)", "标题 (3)", ...
QString freeTagTitle(SqlConnection &c, const QString &title)
{
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(title).arg(n);
        if (c.query(QStringLiteral("SELECT 1 FROM Tag WHERE title = ? LIMIT 1"), { candidate }).isEmpty()) {
            return candidate;
        }
    }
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
        if (std::any_of(
                local.cbegin(), local.cend(), [](const DownloadLocalState &l) { return l.unsent(); })) {
            m_givenUp = readGivenUp(m_c, *m_plan.desc, m_userId);
        }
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
                    && !SyncUploadEngine::isLocalNewerThanSentPayload(
                        found->syncTime, found->version, *payload);
                if (!givenUp) {
                    ++m_counts.skippedUnsent;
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
        const qint64 deleteTime = m_plan.deleteTimeAt >= 0 ? readInt(row, m_plan.deleteTimeAt) : 0;
        const bool isNote = m_plan.typeAt >= 0 && m_plan.desc->entityType == QLatin1String("todo")
            && readInt(row, m_plan.typeAt) == 3;
        if (state == -1 && (!m_plan.desc->keepsTombstone || deleteTime == 0)) {
            m_c.execute(m_plan.deleteSql, { id });
            ++m_counts.deleted;
            m_counts.noteDeleted += isNote ? 1 : 0;
            settleMarks(id, givenUp);
            return;
        }
        QList<FieldValue> &values = m_values;
        readRowValues(row, values);
        values[m_plan.userIdAt] = m_userId;
        values[m_plan.serverRevAt] = rev;
        values[m_plan.conflictAt] = 0;
        values[m_plan.syncStateAt] = state == -1 ? qint64(-2) : qint64(100);
        if (m_plan.isSampleAt >= 0) {
            values[m_plan.isSampleAt] = 0;
        }
        if (m_plan.desc->zeroUuid && m_plan.uuidAt >= 0) {
            values[m_plan.uuidAt] = 0;
        }
        if (m_plan.titleAt >= 0 && m_plan.desc->entityType == QLatin1String("tag")) {
            settleTagTitle(id, values);
        }
        if (found == local.constEnd()) {
            values[m_plan.idAt] = FieldValue();
            if (m_plan.expandedAt >= 0) {
                values[m_plan.expandedAt] = 0;
            }
            if (m_c.insert(m_plan.insertSql, values) > 0) {
                ++m_counts.inserted;
                m_counts.noteInserted += isNote ? 1 : 0;
            } else {
                ++m_counts.failed;
                warn(id, QStringLiteral("not inserted: the id came twice in one reply"));
            }
            return;
        }
        QList<FieldValue> &args = m_args;
        args.clear();
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i != m_plan.idAt && i != m_plan.expandedAt) {
                args.append(std::move(values[i]));
            }
        }
        args.append(id);
        m_c.execute(m_plan.updateSql, args);
        ++m_counts.updated;
        m_counts.noteUpdated += isNote ? 1 : 0;
        settleMarks(id, givenUp);
    }

    // The record's row is written (with the server's revision) or removed: the marks it carried go
    // with that write, and only then. A change given up is settled by the server's row: a row
    // passed over (unreadable, refused by the table) leaves the mark, so the change is neither sent
    // nor asked about again. A record the server holds without a revision here has one again, or
    // is gone.
    void settleMarks(const QString &id, bool givenUp)
    {
        if (m_serverHeld.contains(id)) {
            SyncV2PendingMutationDao::dropServerHeldOn(m_c, m_plan.desc->entityType, id, m_userId);
        }
        if (givenUp) {
            dropGivenUpMark(id);
        }
    }
    void dropGivenUpMark(const QString &id)
    {
        m_c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND "
                                   "entityId = ? AND state = ?"),
            { m_userId, m_plan.desc->entityType, id, SyncRecordRules::kGivenUp });
        m_outcome.logLines.append(
            QStringLiteral("sync v2 pull apply(%1): %2 takes the server's version over a change given up here")
                .arg(m_plan.desc->entityType, id));
    }

    // A downloaded tag whose title another local tag holds takes a free title and goes up as a
    // rename; dropping it would leave its links pointing at nothing.
    void settleTagTitle(const QString &id, QList<FieldValue> &values)
    {
        const QString title = values.at(m_plan.titleAt).text();
        const ResultSet holder = m_c.query(
            QStringLiteral("SELECT tagIndexId FROM Tag WHERE title = ? AND tagIndexId <> ? LIMIT 1"),
            { title, id });
        if (holder.isEmpty()) {
            return;
        }
        const QString renamed = freeTagTitle(m_c, title);
        values[m_plan.titleAt] = renamed;
        values[m_plan.syncStateAt] = 1;
        values[m_plan.syncTimeAt] = m_nowMs;
        values[m_plan.versionAt] = values.at(m_plan.versionAt).integer() + 1;
        ++m_counts.renamed;
        m_outcome.warningLines.append(QStringLiteral(
            "sync v2 pull apply(tag): %1 title \"%2\" is held by local tag %3, stored as \"%4\" and "
            "uploaded as a rename")
                                          .arg(id, title, holder.at(0, 0).text(), renamed));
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
    // The payloads of the changes given up here, by record (read only when a record is unsent).
    QHash<QString, QString> m_givenUp;
    // The ids of the type's records marked as held by the server without a revision here.
    QSet<QString> m_serverHeld;
    // Where the fields sit among the members of the row last mapped.
    const QJsonObject *m_mappedRow = nullptr;
    QList<qsizetype> m_memberAt;
    // The keys of the row last mapped, in their order.
    QList<QCborValue> m_layoutKeys;
    // The values of the row being written, and the arguments of its update.
    QList<FieldValue> m_values;
    QList<FieldValue> m_args;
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

SyncDownloadApply::Outcome SyncDownloadApply::applyPass(SqlConnection &c,
    const QHash<QString, QJsonArray> &rowsByType, qint64 userId, qint64 nowMs, qint64 epoch)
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
            if (counts.statements() > 0) {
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
    co_return outcome;
}

} // namespace tarnwick
