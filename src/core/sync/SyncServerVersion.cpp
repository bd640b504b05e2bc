/*
 * Writes the server's copy of a record into the local tables, whole (takeSnapshot, takeOn) or a
 * few of its fields (takeFieldsOn). A snapshot is normalised into values that follow the key order
 * of a Writer; takeOn then checks the stored row, deletes, inserts or updates it, settles
 * mutations and marks, and last frees what hung under a record gone for good. All of that belongs
 * in one transaction. What must wait for its end, such as notifications, log lines and the push,
 * is gathered in Effects.
 */
#include "core/sync/SyncServerVersion.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/categories/CategoryService.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"
#include "core/sync/ParentPlacement.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QSet>

namespace tarnwick {

namespace {

bool serverVersionIsFocus(const SyncEntityDesc &desc)
{
    // Deletions of this type are kept as rows in state -1, so keepsNoRow, the stored sync state
    // and the release step in takeOn all treat it apart.
    return desc.entityType == QLatin1String("tomato");
}

// A title no other tag holds: "标题 (2)", "标题 (3)", ...
QString serverVersionFreeTagTitle(SqlConnection &c, const QString &title)
{
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(title).arg(n);
        // The search is not limited to one user, so a title held by another user's tag counts as
        // taken too. With "Work" and "Work (2)" held, the result is "Work (3)".
        if (c.query(QStringLiteral("SELECT 1 FROM Tag WHERE title = ? LIMIT 1"), { candidate }).isEmpty()) {
            return candidate;
        }
    }
}

// A tag whose title another local tag holds takes a free title and goes up as a rename; dropping
// it would leave its links pointing at nothing.
void serverVersionSettleTagTitle(SqlConnection &c, const SyncServerVersion::Writer &w, const QString &id,
    QList<FieldValue> &values, qint64 nowMs, SyncServerVersion::Effects &effects)
{
    const QString title = values.at(w.titleAt).text();
    // The record's own row is left out by id; otherwise a stored tag that keeps its title would
    // count as its own rival and be renamed.
    const ResultSet holder
        = c.query(QStringLiteral("SELECT tagIndexId FROM Tag WHERE title = ? AND tagIndexId <> ? LIMIT 1"),
            { title, id });
    if (holder.isEmpty()) {
        return;
    }
    const QString renamed = serverVersionFreeTagTitle(c, title);
    values[w.titleAt] = renamed;
    // This overwrites the state 100 that takeOn has just set, so it must run after it. The new
    // stamp and the raised version mark the row as a local edit: version 4 from the server is
    // stored as 5.
    values[w.syncStateAt] = 1;
    values[w.syncTimeAt] = nowMs;
    values[w.versionAt] = values.at(w.versionAt).integer() + 1;
    ++effects.renamed;
    effects.warningLines.append(
        QStringLiteral("sync v2 pull apply(tag): %1 title \"%2\" is held by local tag %3, "
                       "stored as \"%4\" and uploaded as a rename")
            .arg(id, title, holder.at(0, 0).text(), renamed));
}

// The mutations the version settles, and the marks it answers: a change given up yields to it,
// and the mark that the server holds the record without a revision here stands exactly while the
// record is stored without one.
void serverVersionSettleMarks(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
    const SyncServerVersion::Settle &settle, bool heldWithoutRevision, qint64 userId)
{
    // Deleted by mutation id alone, whatever state the row is in.
    for (const QString &mutationId : settle.mutationIds) {
        c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE mutationId = ?"), { mutationId });
    }
    // Only rows in state 'pending' go here; a mutation in another state stays unless its id is
    // listed or the step below removes it.
    if (settle.pendingToo) {
        c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND "
                                 "entityId = ? AND state = 'pending'"),
            { userId, desc.entityType, id });
    }
    // The old mark is cleared before a new one may be set, so revision 7 ends unmarked and a
    // stored revision 0 ends marked. Passing mayBeMarked as false skips the clearing, and a wrong
    // false would leave a stale mark behind.
    if (settle.mayBeMarked) {
        c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND "
                                 "entityId = ? AND state = ?"),
            { userId, desc.entityType, id, SyncRecordRules::kGivenUp });
        SyncV2PendingMutationDao::setServerHeldOn(c, desc.entityType, id, userId, false);
    }
    if (heldWithoutRevision) {
        SyncV2PendingMutationDao::setServerHeldOn(c, desc.entityType, id, userId, true);
    }
}

// The record's row as a taking finds it: not here, here (as it was read, when the taking names
// how it was read), or edited here since it was read.
enum class StoredRow { Absent, Here, ChangedSince };

StoredRow serverVersionStoredRow(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
    const std::optional<std::pair<qint64, qint64>> &asRead)
{
    const ResultSet stored = c.query(QStringLiteral("SELECT syncTime, version FROM %1 WHERE %2 = ? LIMIT 1")
                                         .arg(desc.table, QString::fromLatin1(desc.idField)),
        { id });
    if (stored.isEmpty()) {
        return StoredRow::Absent;
    }
    // Any difference counts, not just a newer stamp: read as time 500 and version 3, a row now at
    // 500 and 4 is ChangedSince. Without asRead this result cannot occur.
    if (asRead
        && (stored.at(0, 0).integer() != asRead->first || stored.at(0, 1).integer() != asRead->second)) {
        return StoredRow::ChangedSince;
    }
    return StoredRow::Here;
}

} // namespace

SyncServerVersion::Writer SyncServerVersion::Writer::make(
    const SyncEntityDesc &desc, const QList<QByteArray> &keptHere)
{
    Writer w;
    // Only the address is kept, so the descriptor must outlive the Writer.
    w.desc = &desc;
    // Normalising an empty map gives the type's full key list. Columns, question marks and a
    // version's values all rely on this order.
    w.keys = desc.normalize(FieldMap()).keys();
    QStringList columns;
    QStringList sets;
    // A field the type lacks gets -1. takeOn tests for that with titleAt and expandedAt only, so
    // the other fields it forces must exist in the type.
    const auto at = [&w](const char *name) { return w.keys.indexOf(QByteArray(name)); };
    w.idAt = at("id");
    w.expandedAt = at("expanded");
    w.userIdAt = at("userId");
    w.serverRevAt = at("serverRev");
    w.syncStateAt = at("syncState");
    w.syncTimeAt = at("syncTime");
    w.versionAt = at("version");
    w.conflictAt = at("syncConflictState");
    w.titleAt = at("title");
    for (qsizetype i = 0; i < w.keys.size(); ++i) {
        const QByteArray &key = w.keys.at(i);
        const QString column = QString::fromLatin1(key);
        columns.append(column);
        // The position is noted together with its SET column, so arguments can later be lined up
        // with the marks. With keys id, title, expanded and expanded kept here, the SET part is
        // "title = ?" and updatedAt is [1].
        if (key != "id" && !keptHere.contains(key)) {
            sets.append(column + QStringLiteral(" = ?"));
            w.updatedAt.append(i);
        }
    }
    const QString idColumn = QString::fromLatin1(desc.idField);
    // OR IGNORE turns a clash with a unique key into a skipped row instead of an error; takeOn
    // reports that as NotInserted.
    w.insertSql = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                      .arg(desc.table, columns.join(QLatin1Char(',')), SqlBuilder::marks(columns.size()));
    w.updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(desc.table, sets.join(QStringLiteral(", ")), idColumn);
    w.deleteSql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(desc.table, idColumn);
    return w;
}

bool SyncServerVersion::keepsNoRow(const SyncEntityDesc &desc, qint64 state, qint64 deleteTime)
{
    // For a type that keeps tombstones, state -1 with deleteTime 0 gives true and with deleteTime
    // 900 gives false.
    return state == -1 && !serverVersionIsFocus(desc) && (!desc.keepsTombstone || deleteTime == 0);
}

// The steps depend on their order: check the stored row, find the place for a gone list's
// contents, write the record, settle the marks, then release. The caller must hold a transaction
// and act on the effects only once it has ended.
SyncServerVersion::Outcome SyncServerVersion::takeOn(SqlConnection &c, const Writer &w, Version &version,
    const Settle &settle, qint64 userId, qint64 nowMs, Effects &effects)
{
    const SyncEntityDesc &desc = *w.desc;
    const QString &id = version.id;
    bool present = settle.present.value_or(false);
    // The row is read when the caller did not say whether it is here or gave a stamp to compare;
    // what is read then replaces settle.present.
    if (settle.asRead || !settle.present) {
        const StoredRow stored = serverVersionStoredRow(c, desc, id, settle.asRead);
        present = stored != StoredRow::Absent;
        // Absence means gone only when the caller had read the record before. Without asRead an
        // absent row is simply inserted below.
        if (settle.asRead && !present) {
            // Gone while the version came (the end of a shared list's membership removes its tree):
            // the version must not bring it back to a device that may no longer hold its list.
            serverVersionSettleMarks(c, desc, id, settle, false, userId);
            return Outcome::Gone;
        }
        // Leaving before any write keeps both the local edit and its pending mutations.
        if (stored == StoredRow::ChangedSince) {
            return Outcome::ChangedSince;
        }
    }

    const bool focus = serverVersionIsFocus(desc);
    const bool removes = keepsNoRow(desc, version.state, version.deleteTime);
    // Gone for good: what was made under it here and never reached the server leaves it, for a place
    // found while the record is still as it was here. A task in the trash keeps everything under it.
    const bool goneForGood = !focus && SyncRecordRules::goneForGood(desc, version.state, version.deleteTime);
    const bool isList = desc.entityType == QLatin1String("category");
    const QString listPlace
        = goneForGood && present && isList ? ParentPlacement::listAfterOn(c, id, userId) : QString();
    Outcome outcome = Outcome::Removed;
    if (removes) {
        c.execute(w.deleteSql, { id });
    } else {
        QList<FieldValue> &values = version.values;
        values[w.userIdAt] = userId;
        values[w.serverRevAt] = version.rev;
        values[w.conflictAt] = 0;
        // In step with the server, or a tombstone of its deletion (a task in the trash keeps its
        // deletion time); a focus record is written as the server has it.
        values[w.syncStateAt] = version.state != -1 ? qint64(100) : focus ? qint64(-1) : qint64(-2);
        if (desc.entityType == QLatin1String("tag") && w.titleAt >= 0) {
            serverVersionSettleTagTitle(c, w, id, values, nowMs, effects);
        }
        if (!present) {
            // A null row number lets SQLite assign one, since row numbers belong to this database
            // alone.
            values[w.idAt] = FieldValue();
            if (w.expandedAt >= 0) {
                values[w.expandedAt] = 0;
            }
            // Leaving here skips the settling below, so the mutations named in settle stay.
            if (c.insert(w.insertSql, values) <= 0) {
                return Outcome::NotInserted;
            }
        } else {
            // The buffer is shared through the const Writer, so one Writer must not serve two
            // takings at the same time.
            QList<FieldValue> &args = w.args;
            args.clear();
            args.reserve(w.updatedAt.size() + 1);
            for (const qsizetype i : w.updatedAt) {
                // The values are moved out, so version.values must not be read again after an
                // update.
                args.append(std::move(values[i]));
            }
            // The id comes last because the WHERE mark follows the SET marks.
            args.append(id);
            c.execute(w.updateSql, args);
        }
        outcome = Outcome::Written;
    }
    // A removal leaves no row to mark, so the mark needs both a stored row and a revision below 1.
    serverVersionSettleMarks(c, desc, id, settle, !removes && version.rev < 1, userId);

    if (goneForGood && present) {
        if (isList) {
            effects.goneLists.append(id);
        }
        SyncLocalRemoval::Released released;
        SyncLocalRemoval::releaseOn(
            c, desc, id, userId, nowMs, SyncLocalRemoval::Release::NeverStoredOnly, listPlace, released);
        const QStringList touched = released.removedTypes + released.changedTypes;
        // The types repeat when several records of one type were touched; the set looks each type
        // up once.
        for (const QString &type : QSet<QString>(touched.cbegin(), touched.cend())) {
            const ChangeHub::Table table = SyncEntityDesc::byType(type)->stream;
            // Effects is added to and not reset, so it can gather several takings; this check
            // keeps a table from being listed twice.
            if (!effects.changed.contains(table)) {
                effects.changed.append(table);
            }
        }
        // Removals alone need a notification but no upload; only moved records have something to
        // send.
        if (!released.changedTypes.isEmpty()) {
            effects.uploadAsked = true;
            effects.logLines.append(
                QStringLiteral("sync v2 %1 record(s) made or moved here left %2 %3, deleted on the server")
                    .arg(released.changedTypes.size())
                    .arg(desc.entityType, id));
        }
    }
    return outcome;
}

SyncServerVersion::Outcome SyncServerVersion::takeFieldsOn(SqlConnection &c, const SyncEntityDesc &desc,
    const QString &id, const FieldMap &fields, std::pair<qint64, qint64> asRead, qint64 userId, qint64 nowMs,
    std::optional<Refiled> &refiled)
{
    static const SyncEntityDesc &lists = *SyncEntityDesc::byType(QStringLiteral("category"));
    switch (serverVersionStoredRow(c, desc, id, asRead)) {
    case StoredRow::Absent:
        return Outcome::Gone;
    case StoredRow::ChangedSince:
        return Outcome::ChangedSince;
    case StoredRow::Here:
        break;
    }
    FieldMap taken = fields;
    std::optional<std::pair<QByteArray, QString>> refiling;
    for (const SyncEntityDesc::ParentRef &ref : desc.parents) {
        const QString list = taken.value(ref.field).text();
        // An empty list id names no list to check, so it is left in the update as the server sent
        // it.
        if (ref.entityType != lists.entityType || !taken.contains(ref.field) || list.isEmpty()) {
            continue;
        }
        // A list not held here at all is not known to be gone (a download may bring it): the
        // server's value stands.
        const ResultSet held = c.query(
            QStringLiteral("SELECT syncState, deleteTime FROM Category WHERE categoryIndexId = ? AND userId = ? LIMIT 1"),
            { list, userId });
        if (!held.isEmpty() && SyncRecordRules::goneForGood(lists, held.at(0, 0).integer(), held.at(0, 1).integer())) {
            // With the field taken out, the update leaves the local value in place, and refileOn
            // sets the new place afterwards.
            taken.remove(ref.field);
            refiling = std::pair(ref.field, ParentPlacement::listAfterOn(c, list, userId));
        }
    }
    // The map may be empty from the start or after a gone list was taken out; an UPDATE without
    // SET columns would be a syntax error.
    if (!taken.isEmpty()) {
        c.execute(SqlBuilder::update(
                      desc.table, taken, QString::fromLatin1(desc.idField) + QStringLiteral(" = ?")),
            SqlBuilder::valuesOf(taken) + QList<FieldValue> { id });
    }
    // refiled is set only when refileOn reports true; otherwise the caller's value is left alone.
    if (refiling && SyncLocalRemoval::refileOn(c, desc, refiling->first, id, refiling->second, std::nullopt, userId, nowMs)) {
        const ResultSet title = c.query(
            QStringLiteral("SELECT title FROM Category WHERE categoryIndexId = ? LIMIT 1"), { refiling->second });
        refiled = Refiled { refiling->second, title.isEmpty() ? QString() : title.at(0, 0).text() };
    }
    return Outcome::Written;
}

// The parameters are taken by value because the coroutine is suspended at its awaits, when a
// caller's temporaries may already be destroyed.
QCoro::Task<SyncServerVersion::Outcome> SyncServerVersion::takeSnapshot(QString entityId, QString entityType,
    QJsonObject snapshot, qint64 userId, Settle settle, QList<QByteArray> keptHere)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    Q_ASSERT(desc);
    // The record as the server has it, under this device's user; where the server names no owner,
    // the owner is this user. The sync fields are the taking's.
    QJsonObject json = snapshot;
    json.remove(QStringLiteral("id"));
    json.insert(QString::fromLatin1(desc->idField), entityId);
    json.insert(QStringLiteral("userId"), userId);
    // The blank record shows which fields the type has, so owner and zeroed fields are added only
    // where they belong.
    const FieldMap blank = desc->normalize(FieldMap {});
    if (blank.contains(QByteArrayView("ownerId")) && !snapshot.contains(QStringLiteral("ownerId"))) {
        json.insert(QStringLiteral("ownerId"), userId);
    }
    // These are zeroed even when the snapshot carries a value. The zero also reaches an existing
    // row unless keptHere names the field.
    for (const char *zero : { "uuid", "expanded", "isSample" }) {
        if (blank.contains(QByteArrayView(zero))) {
            json.insert(QString::fromLatin1(zero), 0);
        }
    }
    // Writer::make takes its keys from the same normalize, which is what lines record.values() up
    // with its columns.
    const FieldMap record = desc->normalize(FieldMap::fromJsonObject(json));
    Version version { entityId, record.values(), SyncJson::asInt(snapshot.value(QStringLiteral("syncState"))),
        SyncJson::asInt(snapshot.value(QStringLiteral("serverRev"))),
        SyncJson::asInt(snapshot.value(QStringLiteral("deleteTime"))) };

    // Read once before the transaction, so everything stamped in it shares one time.
    const qint64 nowMs = Clock::instance().nowMs();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    struct Done
    {
        Outcome outcome;
        Effects effects;
    };
    std::function<Done(SqlConnection &)> job
        = [desc, version, settle, keptHere, userId, nowMs](SqlConnection &c) {
              // An immediate transaction takes SQLite's write lock at its start, so no other
              // connection can change the row between takeOn's check and its write.
              return c.immediateTransaction([&] {
                  Done done;
                  // takeOn needs a version it may change, while the captured one is const inside
                  // this lambda, so it gets a copy.
                  Version taken = version;
                  done.outcome
                      = takeOn(c, Writer::make(*desc, keptHere), taken, settle, userId, nowMs, done.effects);
                  return done;
              });
          };
    QCoro::Task<Done> running = db->run(std::move(job));
    const Done done = co_await running;
    for (const QString &line : done.effects.logLines) {
        LogUtil::d(line);
    }
    for (const QString &line : done.effects.warningLines) {
        LogUtil::w(line);
    }
    // Sent after the job has finished, so listeners that read again find the new rows. It goes out
    // for each outcome, ChangedSince included.
    ChangeHub::instance().notify(desc->stream);
    for (const ChangeHub::Table table : done.effects.changed) {
        if (table != desc->stream) {
            ChangeHub::instance().notify(table);
        }
    }
    CategoryService::leaveGoneLists(done.effects.goneLists);
    // The push starts only now, when the moved records are stored and can be found by it.
    if (done.effects.uploadAsked) {
        SyncV2All::startPushTask();
    }
    co_return done.outcome;
}

} // namespace tarnwick
