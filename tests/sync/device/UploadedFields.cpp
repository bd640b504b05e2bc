#include "UploadedFields.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <optional>

namespace tarnwick::syncharness {

namespace {
// Columns that describe the device's copy, or that the server stamps itself: never compared.
const QSet<QString> &deviceOnlyFields()
{
    static const QSet<QString> fields { QStringLiteral("id"), QStringLiteral("userId"),
        QStringLiteral("expanded"), QStringLiteral("isSample"), QStringLiteral("syncState"),
        QStringLiteral("syncConflictState"), QStringLiteral("serverRev"), QStringLiteral("lastModifiedBy"),
        QStringLiteral("lastModifiedDeviceId"), QStringLiteral("assignedByUserId"),
        QStringLiteral("assignedTime") };
    return fields;
}

QString textOf(const QJsonValue &value)
{
    if (value.isUndefined()) {
        return QStringLiteral("(missing)");
    }
    if (value.isString()) {
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    }
    if (value.isDouble()) {
        return QString::number(value.toInteger(qint64(value.toDouble())));
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return value.isNull() ? QStringLiteral("null") : QStringLiteral("(other)");
}

bool sameValue(const QJsonValue &local, const QJsonValue &server)
{
    // A local empty text and a missing or null key on the server say the same.
    const bool localEmpty
        = local.isNull() || local.isUndefined() || (local.isString() && local.toString().isEmpty());
    const bool serverEmpty
        = server.isNull() || server.isUndefined() || (server.isString() && server.toString().isEmpty());
    if (localEmpty || serverEmpty) {
        return localEmpty && serverEmpty;
    }
    if (local.isDouble() && server.isDouble()) {
        return local.toDouble() == server.toDouble();
    }
    return local == server;
}

qint64 stateOf(const QJsonObject &row, const QString &key)
{
    const QJsonValue v = row.value(key);
    return v.isDouble() ? qint64(v.toDouble()) : v.toString().toLongLong();
}
} // namespace

namespace {
// A new row `row` (key `key`) of the user's that no edit of the user's made: when it has the title
// of a task or category that left the device and has no copy yet, it is that record's copy.
void noteCopy(KeptCopies *copies, const UploadedType &type, const QString &key, const QJsonObject &row)
{
    if (type.entity != QLatin1String("todo") && type.entity != QLatin1String("category")) {
        return;
    }
    const QString title = row.value(QStringLiteral("title")).toString();
    QString best;
    int bestAgreeing = -1;
    qint64 bestOrder = -1;
    for (auto it = copies->gone.constBegin(); it != copies->gone.constEnd(); ++it) {
        const QJsonObject &old = it->second;
        if (!it.key().startsWith(type.entity + QLatin1Char('\n')) || it.key() == key
            || copies->copyOf.contains(it.key()) || old.value(QStringLiteral("title")).toString() != title) {
            continue;
        }
        int agreeing = 0;
        for (auto field = old.constBegin(); field != old.constEnd(); ++field) {
            if (isUploadedField(type, field.key()) && !isPlaceOfCopy(field.key())
                && sameValue(field.value(), row.value(field.key()))) {
                ++agreeing;
            }
        }
        if (agreeing > bestAgreeing || (agreeing == bestAgreeing && it->first > bestOrder)) {
            best = it.key();
            bestAgreeing = agreeing;
            bestOrder = it->first;
        }
    }
    if (!best.isEmpty()) {
        copies->copyOf.insert(best, key.section(QLatin1Char('\n'), 1));
    }
}
} // namespace

const QList<UploadedType> &uploadedTypes()
{
    static const QList<UploadedType> types {
        { QStringLiteral("category"), QStringLiteral("Category"), QStringLiteral("categoryIndexId"),
            QStringLiteral("categoryIndexId"), {}, true, false },
        { QStringLiteral("todo"), QStringLiteral("Todo"), QStringLiteral("todoIndexId"),
            QStringLiteral("todoIndexId"), {}, true, false },
        { QStringLiteral("tag"), QStringLiteral("Tag"), QStringLiteral("tagIndexId"),
            QStringLiteral("tagIndexId"), {}, false, false },
        // A task–tag link sends exactly its ids and stamps.
        { QStringLiteral("todo_tag"), QStringLiteral("TodoTag"), QStringLiteral("todoTagIndexId"),
            QStringLiteral("todoTagsIndexId"),
            { QStringLiteral("uuid"), QStringLiteral("todoTagIndexId"), QStringLiteral("todoIndexId"),
                QStringLiteral("tagIndexId"), QStringLiteral("version"), QStringLiteral("syncTime") },
            false, false },
        { QStringLiteral("trob"), QStringLiteral("Trob"), QStringLiteral("trobIndexId"),
            QStringLiteral("trobIndexId"), {}, true, false },
        { QStringLiteral("summary"), QStringLiteral("Summary"), QStringLiteral("summaryIndexId"),
            QStringLiteral("summaryIndexId"), {}, false, false },
        { QStringLiteral("template"), QStringLiteral("Template"), QStringLiteral("templateIndexId"),
            QStringLiteral("templateIndexId"), {}, false, false },
        { QStringLiteral("tomato"), QStringLiteral("Tomato"), QStringLiteral("tomatoIndexId"),
            QStringLiteral("tomatoIndexId"), {}, false, true },
    };
    return types;
}

bool isUploadedField(const UploadedType &type, const QString &field)
{
    if (!type.onlyFields.isEmpty()) {
        return type.onlyFields.contains(field);
    }
    return !deviceOnlyFields().contains(field);
}

QList<Divergence> compareWithServer(
    const QHash<QString, QList<QJsonObject>> &localRows, const QJsonObject &serverRecords)
{
    QList<Divergence> out;
    for (const UploadedType &type : uploadedTypes()) {
        QHash<QString, QJsonObject> server;
        for (const QJsonValue &v : serverRecords.value(type.entity).toArray()) {
            const QJsonObject row = v.toObject();
            server.insert(row.value(type.wireIdKey).toString(), row);
        }
        QSet<QString> seen;
        for (const QJsonObject &local : localRows.value(type.entity)) {
            const QString id = local.value(type.localIdKey).toString();
            seen.insert(id);
            if (type.hasSampleFlag && stateOf(local, QStringLiteral("isSample")) != 0) {
                continue;
            }
            const qint64 state = stateOf(local, QStringLiteral("syncState"));
            if (stateOf(local, QStringLiteral("syncConflictState")) != 0) {
                out.append({ type.entity, id, QStringLiteral("marked as in conflict") });
            }
            if (state == 0 || state == 1 || state == -1) {
                if (!(type.deletionsStayLocal && state == -1)) {
                    out.append({ type.entity, id,
                        QStringLiteral("still waiting for upload (syncState %1)").arg(state) });
                }
                continue;
            }
            const auto it = server.constFind(id);
            const bool serverLive
                = it != server.constEnd() && stateOf(*it, QStringLiteral("syncState")) != -1;
            if (state == -2) {
                if (serverLive) {
                    out.append({ type.entity, id, QStringLiteral("deleted here, alive on the server") });
                }
                continue;
            }
            if (!serverLive) {
                out.append({ type.entity, id,
                    it == server.constEnd() ? QStringLiteral("never reached the server")
                                            : QStringLiteral("alive here, a tombstone on the server") });
                continue;
            }
            for (auto field = local.constBegin(); field != local.constEnd(); ++field) {
                if (!isUploadedField(type, field.key())) {
                    continue;
                }
                const QString wireKey = field.key() == type.localIdKey ? type.wireIdKey : field.key();
                const QJsonValue serverValue = it->value(wireKey);
                if (!sameValue(field.value(), serverValue)) {
                    out.append({ type.entity, id,
                        QStringLiteral("%1: here %2, server %3")
                            .arg(field.key(), textOf(field.value()), textOf(serverValue)) });
                }
            }
        }
        // A record the server keeps alive that this device no longer has at all.
        for (auto it = server.constBegin(); it != server.constEnd(); ++it) {
            if (!seen.contains(it.key()) && !type.deletionsStayLocal
                && stateOf(*it, QStringLiteral("syncState")) != -1) {
                out.append({ type.entity, it.key(), QStringLiteral("gone here, alive on the server") });
            }
        }
    }
    return out;
}

QJsonObject RecordedEdit::toJson() const
{
    return { { "entity", entity }, { "id", id }, { "seq", seq }, { "syncTime", syncTime },
        { "fields", fields }, { "vanished", vanished } };
}

RecordedEdit RecordedEdit::fromJson(const QJsonObject &o)
{
    return { o.value(QStringLiteral("entity")).toString(), o.value(QStringLiteral("id")).toString(),
        o.value(QStringLiteral("seq")).toInteger(), o.value(QStringLiteral("syncTime")).toInteger(),
        o.value(QStringLiteral("fields")).toObject(), o.value(QStringLiteral("vanished")).toBool() };
}

bool isPlaceOfCopy(const QString &field)
{
    static const QSet<QString> fields { QStringLiteral("todoIndexId"), QStringLiteral("categoryIndexId"),
        QStringLiteral("parentIndexId"), QStringLiteral("groupIndexId"), QStringLiteral("trend"),
        QStringLiteral("topTrend"), QStringLiteral("ownerId"), QStringLiteral("assignedToUserId"),
        QStringLiteral("generateTime"), QStringLiteral("hasSubTodos"), QStringLiteral("number"),
        QStringLiteral("nextRepeatDates"), QStringLiteral("uuid"), QStringLiteral("syncTime"),
        QStringLiteral("version") };
    return fields.contains(field);
}

QList<RecordedEdit> detectEdits(SeenRows *seen, const QHash<QString, QList<QJsonObject>> &rows,
    const QString &deviceId, qint64 *seq, bool byUser, KeptCopies *copies, const QSet<QString> &madeByUser,
    QSet<QString> *givenUp)
{
    QList<RecordedEdit> out;
    QSet<QString> present;
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonObject &row : rows.value(type.entity)) {
            present.insert(editKey(type.entity, row.value(type.localIdKey).toString()));
        }
    }
    for (auto it = seen->begin(); it != seen->end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        const qint64 state = stateOf(*it, QStringLiteral("syncState"));
        if (byUser && state != -1 && state != -2) {
            const QString entity = it.key().section(QLatin1Char('\n'), 0, 0);
            const QString id = it.key().section(QLatin1Char('\n'), 1);
            out.append({ entity, id, ++*seq, stateOf(*it, QStringLiteral("syncTime")),
                { { liveField(), false } }, true });
        }
        copies->gone.insert(it.key(), { *seq, *it });
        it = seen->erase(it);
    }
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonObject &row : rows.value(type.entity)) {
            const QString id = row.value(type.localIdKey).toString();
            const QString key = editKey(type.entity, id);
            const auto before = seen->constFind(key);
            const bool isNew = before == seen->constEnd();
            const qint64 state = stateOf(row, QStringLiteral("syncState"));
            const bool stampMoved = isNew
                || stateOf(*before, QStringLiteral("syncTime")) != stateOf(row, QStringLiteral("syncTime"))
                || stateOf(*before, QStringLiteral("version")) != stateOf(row, QStringLiteral("version"));
            const bool unsent = state == 0 || state == 1 || state == -1;
            // A deletion confirmed by the time of the look is settled (-2) without a stamp of the
            // device's own; one that came with a download needs nothing anyway.
            const bool ours = unsent || state == -2
                || row.value(QStringLiteral("lastModifiedDeviceId")).toString() == deviceId;
            const bool sample = type.hasSampleFlag && stateOf(row, QStringLiteral("isSample")) != 0;
            const bool deletedNow = state == -1 || state == -2;
            const bool deletedBefore = !isNew
                && (stateOf(*before, QStringLiteral("syncState")) == -1
                    || stateOf(*before, QStringLiteral("syncState")) == -2);
            // A row deleted here and still deleted is a tombstone: a change to it (a sub-task
            // carried along when its parent moves) is nothing the user sees or the server needs.
            const bool tombstone = deletedBefore && deletedNow;
            const bool serversVersionBack = stampMoved && givenUp->remove(key) && !unsent;
            // A settled row whose stamp went back holds an older version from the server (which
            // may be one this device stored there before): an edit here only ever moves it on.
            const bool olderVersion = !isNew && !unsent
                && stateOf(row, QStringLiteral("syncTime")) < stateOf(*before, QStringLiteral("syncTime"));
            if (stampMoved && ours && !sample && !tombstone && !serversVersionBack && !olderVersion) {
                RecordedEdit edit { type.entity, id, ++*seq, stateOf(row, QStringLiteral("syncTime")), {} };
                for (auto field = row.constBegin(); field != row.constEnd(); ++field) {
                    if (isUploadedField(type, field.key())
                        && (isNew || !sameValue(before->value(field.key()), field.value()))) {
                        edit.fields.insert(field.key(), field.value());
                    }
                }
                if (isNew || deletedNow != deletedBefore) {
                    edit.fields.insert(liveField(), !deletedNow);
                }
                if (!edit.fields.isEmpty()) {
                    out.append(edit);
                }
            }
            if (isNew && ours && !madeByUser.contains(id)) {
                noteCopy(copies, type, key, row);
            }
            seen->insert(key, row);
        }
    }
    return out;
}

namespace {
struct LogEntry
{
    QString mutationId;
    QString type;
    QString id;
    bool own = false;
    bool applied = false;
    qint64 at = 0;
    qint64 code = 0;
    QString action;
    bool deleted = false;
    QJsonObject data;
};

QList<LogEntry> logEntries(const QString &deviceId, const ServerLog &log)
{
    QList<LogEntry> out;
    const QString ownPrefix = deviceId + QLatin1Char(':');
    for (const auto &[list, applied] :
        { std::pair { &log.applied, true }, std::pair { &log.refused, false } }) {
        for (const QJsonValue &v : *list) {
            const QJsonObject e = v.toObject();
            out.append({ e.value(QStringLiteral("mutation_id")).toString(),
                e.value(QStringLiteral("type")).toString(), e.value(QStringLiteral("id")).toString(),
                e.value(QStringLiteral("mutation_id")).toString().startsWith(ownPrefix), applied,
                e.value(QStringLiteral("at")).toInteger(), e.value(QStringLiteral("code")).toInteger(),
                e.value(QStringLiteral("action")).toString(),
                e.value(QStringLiteral("deleted"))
                    .toBool(e.value(QStringLiteral("action")).toString() == QLatin1String("delete")),
                QJsonDocument::fromJson(e.value(QStringLiteral("data")).toString().toUtf8()).object() });
        }
    }
    std::sort(out.begin(), out.end(), [](const LogEntry &a, const LogEntry &b) { return a.at < b.at; });
    return out;
}

// The value an applied or refused mutation carried for `field` of a local row, if it carried one.
std::optional<QJsonValue> carried(const UploadedType &type, const LogEntry &e, const QString &field)
{
    if (field == liveField()) {
        return QJsonValue(!(e.deleted || e.action == QLatin1String("delete")));
    }
    const QString wireKey = field == type.localIdKey ? type.wireIdKey : field;
    if (!e.data.contains(wireKey)) {
        return std::nullopt;
    }
    return e.data.value(wireKey);
}

// Whether the local row holds what the server's row holds: both deleted (or the local one gone),
// or both live with the same uploaded fields and nothing waiting here.
bool sameAsServer(const UploadedType &type, const QJsonObject *local, const QJsonObject *server)
{
    const qint64 state = local ? stateOf(*local, QStringLiteral("syncState")) : -2;
    if (state == 0 || state == 1 || state == -1) {
        return false;
    }
    const bool serverLive = server && stateOf(*server, QStringLiteral("syncState")) != -1;
    if (state == -2 || !serverLive) {
        return state == -2 && !serverLive;
    }
    for (auto field = local->constBegin(); field != local->constEnd(); ++field) {
        if (isUploadedField(type, field.key())
            && !sameValue(field.value(),
                server->value(field.key() == type.localIdKey ? type.wireIdKey : field.key()))) {
            return false;
        }
    }
    return true;
}

// A move the server refuses as a move: a task's list (40112), a list's parent (40205). The upload
// puts it back where the server holds the record, or tells the user it cannot be synced.
bool isRefusedMove(const UploadedType &type, qint64 code, const QString &field)
{
    return (type.entity == QLatin1String("todo") && code == 40112
               && field == QLatin1String("categoryIndexId"))
        || (type.entity == QLatin1String("category") && code == 40205
            && field == QLatin1String("parentIndexId"));
}
} // namespace

bool isAskedAbout(const QString &entity, qint64 code)
{
    if (entity == QLatin1String("todo")) {
        return code != 40112 && code != 40116;
    }
    return entity != QLatin1String("category") || (code != 40202 && code != 40205);
}

QString mutationAskedAbout(const QJsonArray &refused, const QString &deviceId, const QSet<QString> &inFlight,
    const QString &content, const QString &named)
{
    QString found;
    qint64 request = -1;
    qint64 at = 0;
    for (const QJsonValue &v : refused) {
        const QJsonObject e = v.toObject();
        const QString mutationId = e.value(QStringLiteral("mutation_id")).toString();
        const QString entity = e.value(QStringLiteral("type")).toString();
        const qint64 code = e.value(QStringLiteral("code")).toInteger();
        const QString message = e.value(QStringLiteral("message")).toString();
        const QString shown
            = message.isEmpty() ? QStringLiteral("错误码：") + QString::number(code) : message;
        if (!mutationId.startsWith(deviceId + QLatin1Char(':')) || !inFlight.contains(mutationId)
            || !isAskedAbout(entity, code) || shown != content
            || (!named.isEmpty() && editKey(entity, e.value(QStringLiteral("id")).toString()) != named)) {
            continue;
        }
        const qint64 r = e.value(QStringLiteral("request")).toInteger();
        const qint64 a = e.value(QStringLiteral("at")).toInteger();
        if (r > request || (r == request && a < at)) {
            found = mutationId;
            request = r;
            at = a;
        }
    }
    return found;
}

QList<Divergence> lostEdits(const QList<RecordedEdit> &edits, const QString &deviceId, const ServerLog &log,
    const QJsonObject &server, const QHash<QString, QList<QJsonObject>> &local, const EditExcuses &excuses)
{
    QHash<QString, QJsonObject> localRows;
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonObject &row : local.value(type.entity)) {
            localRows.insert(editKey(type.entity, row.value(type.localIdKey).toString()), row);
        }
    }
    QHash<QString, QList<LogEntry>> entriesOf;
    for (const LogEntry &e : logEntries(deviceId, log)) {
        entriesOf[editKey(e.type, e.id)].append(e);
    }
    QHash<QString, QJsonObject> serverRows;
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonValue &v : server.value(type.entity).toArray()) {
            const QJsonObject row = v.toObject();
            serverRows.insert(editKey(type.entity, row.value(type.wireIdKey).toString()), row);
        }
    }
    // Creations the user gave up: as the device noted them, and every record of a change given up
    // that the server never held.
    QSet<QString> givenUpCreations = excuses.givenUpCreations;
    for (auto it = entriesOf.constBegin(); it != entriesOf.constEnd(); ++it) {
        if (!serverRows.contains(it.key()) && std::any_of(it->cbegin(), it->cend(), [&](const LogEntry &e) {
                return e.own && !e.applied && excuses.givenUpMutations.contains(e.mutationId);
            })) {
            givenUpCreations.insert(it.key());
        }
    }
    // The later edits of each record, to tell a field changed again here; and the task of each
    // link and mark, as the edits, this device or the server name it.
    QHash<QString, QList<const RecordedEdit *>> editsOf;
    QHash<QString, QString> taskOf;
    for (const RecordedEdit &edit : edits) {
        const QString key = editKey(edit.entity, edit.id);
        editsOf[key].append(&edit);
        if (edit.fields.contains(QStringLiteral("todoIndexId"))) {
            taskOf.insert(key, edit.fields.value(QStringLiteral("todoIndexId")).toString());
        }
    }
    for (const auto *rows : { &localRows, &serverRows }) {
        for (auto it = rows->constBegin(); it != rows->constEnd(); ++it) {
            if (it->contains(QStringLiteral("todoIndexId"))
                && !it.key().startsWith(QLatin1String("todo\n"))) {
                taskOf.insert(it.key(), it->value(QStringLiteral("todoIndexId")).toString());
            }
        }
    }
    QList<Divergence> out;
    for (const RecordedEdit &edit : edits) {
        const auto type = std::find_if(uploadedTypes().cbegin(), uploadedTypes().cend(),
            [&](const UploadedType &t) { return t.entity == edit.entity; });
        if (type == uploadedTypes().cend()) {
            continue;
        }
        const QString key = editKey(edit.entity, edit.id);
        if (excuses.keptServerAt.value(key, -1) >= edit.seq || excuses.lostRoots.contains(key)) {
            continue;
        }
        // A record that left for a kept copy: its row left with the clean-up, no deletion of the
        // user's.
        const QString copyId = excuses.copyOf.value(key);
        const QString copyKey = copyId.isEmpty() ? QString() : editKey(edit.entity, copyId);
        if (!copyId.isEmpty() && edit.vanished) {
            continue;
        }
        const QJsonValue editVersion = edit.fields.value(QStringLiteral("version"));
        const auto shown = excuses.keptServerOver.equal_range(key);
        if (std::any_of(shown.first, shown.second, [&](const std::pair<qint64, qint64> &stamps) {
                return stamps.first == edit.syncTime
                    && (editVersion.isUndefined() || editVersion.toInteger() == stamps.second);
            })) {
            continue;
        }
        // A link or mark goes with its task: when the user no longer sees the task, or the task is
        // deleted (or was never anywhere but here and is gone).
        if (edit.entity == QLatin1String("todo_tag") || edit.entity == QLatin1String("trob")) {
            QString task = taskOf.value(key);
            const QString taskKey = editKey(QStringLiteral("todo"), task);
            const auto here = localRows.constFind(taskKey);
            const auto there = serverRows.constFind(taskKey);
            const bool liveHere = here != localRows.constEnd()
                && stateOf(*here, QStringLiteral("syncState")) != -1
                && stateOf(*here, QStringLiteral("syncState")) != -2;
            const bool liveThere
                = there != serverRows.constEnd() && stateOf(*there, QStringLiteral("syncState")) != -1;
            if (!task.isEmpty() && (excuses.unseen.contains(taskKey) || (!liveHere && !liveThere))) {
                continue;
            }
        }
        // The record's last change on the server is another device's deletion: that overrules
        // whatever of this device's edits had not reached it.
        const QList<LogEntry> &history = entriesOf[key];
        const auto lastApplied
            = std::find_if(history.crbegin(), history.crend(), [](const LogEntry &e) { return e.applied; });
        if (lastApplied != history.crend() && !lastApplied->own
            && (lastApplied->deleted || lastApplied->action == QLatin1String("delete"))) {
            continue;
        }
        const auto there = serverRows.constFind(key);
        const bool serverHas = there != serverRows.constEnd();
        const auto serverValue = [&](const QString &field) -> QJsonValue {
            if (field == liveField()) {
                return serverHas && stateOf(*there, QStringLiteral("syncState")) != -1;
            }
            if (!serverHas) {
                return QJsonValue(QJsonValue::Undefined);
            }
            return there->value(field == type->localIdKey ? type->wireIdKey : field);
        };
        QStringList lost;
        bool closedWithoutAnswer = false;
        const auto here = localRows.constFind(key);
        const auto later = [&](const QString &name) {
            return std::any_of(
                editsOf.value(key).cbegin(), editsOf.value(key).cend(), [&](const RecordedEdit *l) {
                    return l->seq > edit.seq && !(l->vanished && !copyId.isEmpty())
                        && l->fields.contains(name);
                });
        };
        // A deletion is kept once the record is deleted there, whatever its stamps, or once the
        // user no longer sees it at all and this device holds it no more; it never comes back as
        // a kept copy.
        const bool deletion = edit.fields.value(liveField()) == QJsonValue(false);
        if (deletion && !copyId.isEmpty() && !later(liveField())) {
            out.append({ edit.entity, edit.id,
                QStringLiteral("deleted here (#%1), back as the kept copy %2").arg(edit.seq).arg(copyId) });
            continue;
        }
        const bool liveHere = here != localRows.constEnd()
            && stateOf(*here, QStringLiteral("syncState")) != -1
            && stateOf(*here, QStringLiteral("syncState")) != -2;
        if (deletion && excuses.unseen.contains(key) && !liveHere) {
            continue;
        }
        // A new record's fields at their defaults that its upload leaves out (a task's assignee)
        // are no change to send.
        const bool creation = edit.fields.value(liveField()) == QJsonValue(true);
        // Made under a record whose creation the user gave up: it lives elsewhere now.
        const auto underGivenUp = [&](const QString &name, const QJsonValue &value) {
            return (name == QLatin1String("categoryIndexId") || name == QLatin1String("parentIndexId"))
                && givenUpCreations.contains(editKey(
                    name == QLatin1String("categoryIndexId") ? QStringLiteral("category") : edit.entity,
                    value.toString()));
        };
        // A move into a list the user has lost since (a task's list, a list's parent), which the
        // record here has left with the loss: overruled by it (the record stays the user's,
        // outside that list), whether its refusal was retried, closed or it still waited to be sent.
        const auto intoLostList = [&](const QString &name, const QJsonValue &value) {
            const bool place = name == QLatin1String("categoryIndexId")
                || (edit.entity == QLatin1String("category") && name == QLatin1String("parentIndexId"));
            const QString list = editKey(QStringLiteral("category"), value.toString());
            return place && !value.toString().isEmpty()
                && (excuses.lostRoots.contains(list) || excuses.unseen.contains(list))
                && (here == localRows.constEnd() || !sameValue(here->value(name), value));
        };
        const auto movedAway = [&](const QString &name, const QJsonValue &value) {
            return underGivenUp(name, value) || intoLostList(name, value);
        };
        // An edit that only moved the record under such a record, or into such a list: its stamps went with
        // the move, when the record left from under it as an edit of this device's own (which a later refusal
        // given up may have kept from the server).
        bool movedUnderGivenUp = false;
        bool onlyMoved = true;
        for (auto field = edit.fields.constBegin(); field != edit.fields.constEnd(); ++field) {
            if (field.key() == QLatin1String("syncTime") || field.key() == QLatin1String("version")) {
                continue;
            }
            if (movedAway(field.key(), field.value())) {
                movedUnderGivenUp = true;
            } else {
                onlyMoved = false;
            }
        }
        const bool stampsWentWithTheMove = movedUnderGivenUp && onlyMoved;
        for (auto field = edit.fields.constBegin(); field != edit.fields.constEnd(); ++field) {
            const QString &name = field.key();
            const QJsonValue &value = field.value();
            if (deletion && name != liveField()) {
                continue;
            }
            // Changed again here, or deleted here since: the later edit answers for it.
            bool kept = false;
            for (const RecordedEdit *l : editsOf.value(key)) {
                if (l->seq > edit.seq && !(l->vanished && !copyId.isEmpty())
                    && (l->fields.contains(name) || l->fields.value(liveField()) == QJsonValue(false))) {
                    kept = true;
                    break;
                }
            }
            if (kept) {
                continue;
            }
            if (movedAway(name, value)
                || (stampsWentWithTheMove
                    && (name == QLatin1String("syncTime") || name == QLatin1String("version")))) {
                continue;
            }
            const bool ownDeletionFocus = type->deletionsStayLocal && name == liveField() && !value.toBool();
            if (ownDeletionFocus || sameValue(value, serverValue(name))) {
                continue;
            }
            const QList<LogEntry> &entries = history;
            const bool isDefault = value.isNull() || (value.isDouble() && value.toDouble() == 0)
                || (value.isString() && value.toString().isEmpty());
            if (creation && isDefault
                && std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &e) {
                       return e.own && e.action == QLatin1String("upsert") && !carried(*type, e, name);
                   })) {
                continue;
            }
            // Whether an earlier edit here gave the field this value: if none did, a mutation of
            // this device carrying it carries this edit, even beside an older state of the record
            // (an assignment travels in the queued mutation, merged into one prepared before it).
            const bool valueMadeBefore = std::any_of(
                editsOf.value(key).cbegin(), editsOf.value(key).cend(), [&](const RecordedEdit *l) {
                    return l->seq < edit.seq && l->fields.contains(name)
                        && sameValue(l->fields.value(name), value);
                });
            for (qsizetype i = 0; i < entries.size() && !kept; ++i) {
                const LogEntry &e = entries.at(i);
                if (!e.own) {
                    continue;
                }
                const std::optional<QJsonValue> v = carried(*type, e, name);
                const bool madeOnTheEdit = !valueMadeBefore || !e.data.contains(QStringLiteral("syncTime"))
                    || stateOf(e.data, QStringLiteral("syncTime")) >= edit.syncTime;
                if (!v || !sameValue(*v, value) || !madeOnTheEdit) {
                    continue;
                }
                if (!e.applied) {
                    // Given up (放弃), or a move the server refuses as such (put back where the
                    // server holds the record, or told as not synced): settled by that answer,
                    // whatever became of the record since (a removal, a kept copy).
                    if (excuses.givenUpMutations.contains(e.mutationId)
                        || isRefusedMove(*type, e.code, name)) {
                        kept = true;
                        continue;
                    }
                    // The question about this refusal closed without a button gave nothing up: the
                    // change stays to be sent, whatever the record here holds now.
                    if (isAskedAbout(e.type, e.code)
                        && excuses.closedUnanswered.value(e.mutationId, 0) >= edit.seq) {
                        closedWithoutAnswer = true;
                        continue;
                    }
                    // Refused: overruled once the record here equals the server's row, settled (the
                    // user gave the change up, or its refused part was undone). A change held here,
                    // unsent, is not on the server.
                    const auto there = serverRows.constFind(key);
                    kept = sameAsServer(*type, here == localRows.constEnd() ? nullptr : &*here,
                        there == serverRows.constEnd() ? nullptr : &*there);
                    // A record refused for want of its parent and gone from both sides was lost
                    // with it: a record the user made leaves only with a list that left.
                    if (kept && e.code == 40400 && here == localRows.constEnd()
                        && !excuses.unseen.contains(key) && !excuses.lostRoots.contains(key)) {
                        kept = false;
                    }
                    // Left with a list the user lost, without a copy: settled here before it left,
                    // the refused value no longer held but one the server held then (the server
                    // may have moved on since, by the owner's later edits this device never saw).
                    const auto left = excuses.leftRows.constFind(key);
                    if (!kept && here == localRows.constEnd() && copyId.isEmpty()
                        && excuses.unseen.contains(key) && left != excuses.leftRows.constEnd()) {
                        const QJsonValue leftValue = left->value(name);
                        const bool serverHeld = sameValue(leftValue, serverValue(name))
                            || std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &a) {
                                   const std::optional<QJsonValue> w
                                       = a.applied ? carried(*type, a, name) : std::nullopt;
                                   return w && sameValue(*w, leftValue);
                               });
                        // Settled, or the refused value itself undone (a refused move put back
                        // where the server held the record) while something else still waited.
                        kept = serverHeld
                            && (stateOf(*left, QStringLiteral("syncState")) == 100
                                || !sameValue(leftValue, value));
                        // Or still the change the user gave up when the list was lost (every refusal
                        // the user is asked about is given up here): a change given up is not kept.
                        kept = kept
                            || (isAskedAbout(e.type, e.code) && sameValue(left->value(name), value)
                                && (!e.data.contains(QStringLiteral("syncTime"))
                                    || stateOf(*left, QStringLiteral("syncTime"))
                                        <= stateOf(e.data, QStringLiteral("syncTime"))));
                    }
                    continue;
                }
                // Applied: then changed on the server by a later applied mutation of anyone.
                for (qsizetype j = i + 1; j < entries.size() && !kept; ++j) {
                    const LogEntry &b = entries.at(j);
                    if (!b.applied) {
                        continue;
                    }
                    const std::optional<QJsonValue> w = carried(*type, b, name);
                    kept = (w && !sameValue(*w, value)) || b.deleted;
                }
            }
            // Kept in the copy that took the record's place: its existence, and the value of a
            // field the copy keeps, held by the copy when it came or changed on it since (the
            // copy's own edits are judged in turn).
            QString inCopy;
            if (!kept && !copyKey.isEmpty()) {
                const QList<const RecordedEdit *> copyEdits = editsOf.value(copyKey);
                if (name == liveField() || isPlaceOfCopy(name)) {
                    kept = true;
                } else if (!copyEdits.isEmpty()) {
                    const QJsonValue copied = copyEdits.first()->fields.value(name);
                    kept = sameValue(copied, value)
                        || std::any_of(copyEdits.cbegin() + 1, copyEdits.cend(),
                            [&](const RecordedEdit *c) { return c->fields.contains(name); });
                    inCopy = QStringLiteral(", kept copy %1 %2").arg(copyId, textOf(copied));
                }
            }
            if (!kept) {
                // What each mutation of the record carried for the field, to read the story from.
                QStringList sent;
                for (const LogEntry &e : entries) {
                    if (const std::optional<QJsonValue> v = carried(*type, e, name)) {
                        sent.append(QStringLiteral("#%1 %2 %3")
                                        .arg(e.at)
                                        .arg(e.own ? "here" : "elsewhere", textOf(*v)));
                    }
                }
                lost.append(
                    QStringLiteral("%1=%2 (server %3%4; carried: %5)")
                        .arg(name, textOf(value), textOf(serverValue(name)), inCopy,
                            sent.isEmpty() ? QStringLiteral("nothing") : sent.join(QStringLiteral(", "))));
            }
        }
        if (!lost.isEmpty()) {
            out.append({ edit.entity, edit.id,
                QStringLiteral("an edit made here (#%1) never reached the server: %2%3")
                    .arg(edit.seq)
                    .arg(lost.join(QStringLiteral(", ")),
                        closedWithoutAnswer ? QStringLiteral(
                            " (refused, and the question closed without a button: not given up)")
                                            : QString()) });
        }
    }
    return out;
}

QList<Divergence> conflictsWithoutAWriter(const QStringList &asked, const QString &deviceId,
    const ServerLog &log, const QSet<QString> &withoutRevision)
{
    // The entries come in the server's order: a mutation of this device applied after it was
    // refused is a held copy delivered late; one of another device is another writer.
    QSet<QString> refused;
    QSet<QString> written;
    for (const LogEntry &e : logEntries(deviceId, log)) {
        if (!e.own) {
            if (e.applied) {
                written.insert(editKey(e.type, e.id));
            }
            continue;
        }
        if (!e.applied) {
            refused.insert(e.mutationId);
        } else if (refused.contains(e.mutationId)) {
            written.insert(editKey(e.type, e.id));
        }
    }
    QList<Divergence> out;
    for (const QString &key : asked) {
        if (!written.contains(key) && !withoutRevision.contains(key)) {
            out.append({ key.section(QLatin1Char('\n'), 0, 0), key.section(QLatin1Char('\n'), 1),
                QStringLiteral(
                    "a conflict with no other writer: no copy of an upload refused here was applied "
                    "later") });
        }
    }
    return out;
}

QList<Divergence> refusalsUnsettled(const RefusalAnswers &answers, const QList<RecordedEdit> &edits,
    const QString &deviceId, const ServerLog &log, const QJsonObject &server,
    const QHash<QString, QList<QJsonObject>> &local, const EditExcuses &excuses)
{
    const auto rowOf = [](const QList<QJsonObject> &rows, const QString &idKey, const QString &id) {
        const auto it = std::find_if(rows.cbegin(), rows.cend(),
            [&](const QJsonObject &row) { return row.value(idKey).toString() == id; });
        return it == rows.cend() ? std::optional<QJsonObject>() : std::optional<QJsonObject>(*it);
    };
    const auto serverRowOf = [&](const UploadedType &type, const QString &id) {
        QList<QJsonObject> rows;
        for (const QJsonValue &v : server.value(type.entity).toArray()) {
            rows.append(v.toObject());
        }
        return rowOf(rows, type.wireIdKey, id);
    };
    const auto editedAfter = [&](const QString &key, qint64 seq, bool deletionOnly) {
        return std::any_of(edits.cbegin(), edits.cend(), [&](const RecordedEdit &e) {
            return editKey(e.entity, e.id) == key && e.seq > seq
                && (!deletionOnly || e.fields.value(liveField()) == QJsonValue(false));
        });
    };
    const auto typeOf = [](const QString &entity) {
        return std::find_if(uploadedTypes().cbegin(), uploadedTypes().cend(),
            [&](const UploadedType &t) { return t.entity == entity; });
    };
    QList<Divergence> out;
    for (auto it = answers.givenUpAt.constBegin(); it != answers.givenUpAt.constEnd(); ++it) {
        const QString entity = it.key().section(QLatin1Char('\n'), 0, 0);
        const QString id = it.key().section(QLatin1Char('\n'), 1);
        const auto type = typeOf(entity);
        if (type == uploadedTypes().cend() || editedAfter(it.key(), it.value(), false)
            || excuses.unseen.contains(it.key()) || excuses.lostRoots.contains(it.key())) {
            continue;
        }
        const std::optional<QJsonObject> here = rowOf(local.value(entity), type->localIdKey, id);
        const std::optional<QJsonObject> there = serverRowOf(*type, id);
        if (!sameAsServer(*type, here ? &*here : nullptr, there ? &*there : nullptr)) {
            QStringList differ;
            for (auto field = here ? here->constBegin() : QJsonObject::const_iterator();
                 here && there && field != here->constEnd(); ++field) {
                const QString wire = field.key() == type->localIdKey ? type->wireIdKey : field.key();
                if (isUploadedField(*type, field.key()) && !sameValue(field.value(), there->value(wire))) {
                    differ.append(QStringLiteral("%1 here %2, server %3")
                                      .arg(field.key(), textOf(field.value()), textOf(there->value(wire))));
                }
            }
            out.append({ entity, id,
                QStringLiteral(
                    "its refused edit was given up (放弃) and the record still differs from the server "
                    "(here syncState %1%2%3)")
                    .arg(here ? here->value(QStringLiteral("syncState")).toInteger() : -99)
                    .arg(there ? QString() : QStringLiteral(", not on the server"),
                        differ.isEmpty() ? QString()
                                         : QStringLiteral("; ") + differ.join(QStringLiteral("; "))) });
        }
    }
    // The records whose last change on the server is another device's deletion.
    QHash<QString, bool> deletedElsewhere;
    for (const LogEntry &e : logEntries(deviceId, log)) {
        if (e.applied) {
            deletedElsewhere.insert(editKey(e.type, e.id), !e.own && e.deleted);
        }
    }
    for (const QString &key : answers.madeAfterRefusal) {
        const QString id = key.section(QLatin1Char('\n'), 1);
        if (editedAfter(key, 0, true) || excuses.unseen.contains(key) || deletedElsewhere.value(key)) {
            continue;
        }
        const auto type = typeOf(QStringLiteral("todo"));
        const QString copy = excuses.copyOf.value(key);
        const std::optional<QJsonObject> there = serverRowOf(*type, copy.isEmpty() ? id : copy);
        if (!there || stateOf(*there, QStringLiteral("syncState")) == -1) {
            out.append({ QStringLiteral("todo"), id,
                QStringLiteral(
                    "made in a list after its creation was refused (重试), lost: not on the server%1")
                    .arg(copy.isEmpty() ? QString() : QStringLiteral(" under its kept copy ") + copy) });
        }
    }
    return out;
}

QList<Divergence> heldUnderChanged(const QList<HeldUnder> &held, const QJsonObject &server)
{
    QList<Divergence> out;
    for (const HeldUnder &h : held) {
        const auto type = std::find_if(uploadedTypes().cbegin(), uploadedTypes().cend(),
            [&](const UploadedType &t) { return t.entity == h.entity; });
        if (type == uploadedTypes().cend()) {
            continue;
        }
        std::optional<QJsonObject> row;
        for (const QJsonValue &v : server.value(h.entity).toArray()) {
            if (v.toObject().value(type->wireIdKey).toString() == h.id) {
                row = v.toObject();
            }
        }
        QString what;
        if (!row) {
            what = QStringLiteral("gone from the server");
        } else if ((stateOf(*row, QStringLiteral("syncState")) != -1) != h.live) {
            what = h.live ? QStringLiteral("deleted on the server")
                          : QStringLiteral("brought back on the server");
        } else if (!sameValue(QJsonValue(h.parentId), row->value(h.field))) {
            what = QStringLiteral("moved on the server: %1 %2").arg(h.field, textOf(row->value(h.field)));
        }
        if (!what.isEmpty()) {
            out.append({ h.entity, h.id,
                QStringLiteral(
                    "the server held it under %1 %2 when %3; nobody changed it since, yet it is %4")
                    .arg(h.field, h.parentId, h.why, what) });
        }
    }
    return out;
}

QList<Divergence> appliedTwice(const QJsonArray &applied)
{
    QList<Divergence> out;
    QHash<QString, QString> firstMutation;
    for (const QJsonValue &v : applied) {
        const QJsonObject entry = v.toObject();
        const QString key = entry.value(QStringLiteral("type")).toString() + QLatin1Char('\n')
            + entry.value(QStringLiteral("id")).toString() + QLatin1Char('\n')
            + entry.value(QStringLiteral("action")).toString() + QLatin1Char('\n')
            + entry.value(QStringLiteral("data")).toString();
        const QString mutationId = entry.value(QStringLiteral("mutation_id")).toString();
        // Each time the user keeps this device's version is a mutation of its own: asked again
        // after a keep-local whose answer was lost, the same choice is sent anew.
        const bool chosenAgain = mutationId.contains(QStringLiteral(":resolve:"));
        if (firstMutation.contains(key) && !chosenAgain) {
            out.append({ entry.value(QStringLiteral("type")).toString(),
                entry.value(QStringLiteral("id")).toString(),
                QStringLiteral("the same change applied twice (%1, then %2 at revision %3)")
                    .arg(firstMutation.value(key), mutationId)
                    .arg(entry.value(QStringLiteral("rev")).toInteger()) });
        } else if (!firstMutation.contains(key)) {
            firstMutation.insert(key, mutationId);
        }
    }
    return out;
}

} // namespace tarnwick::syncharness
