#include "UploadedFields.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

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

QList<Divergence> compareWithServer(const QHash<QString, QList<QJsonObject>> &localRows,
    const QJsonObject &serverRecords, const QSet<QString> &keptHere)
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
            if ((type.hasSampleFlag && stateOf(local, QStringLiteral("isSample")) != 0)
                || keptHere.contains(editKey(type.entity, id))) {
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

QList<Divergence> lostEdits(const QList<PendingEdit> &edits, const QString &deviceId,
    const QJsonArray &applied, const QJsonObject &serverRecords, const EditExcuses &excuses)
{
    // What this device's applied mutations stored, per record.
    QHash<QString, QList<QJsonObject>> upserts;
    QSet<QString> deletions;
    QSet<QString> ownDeletions;
    const QString ownPrefix = deviceId + QLatin1Char(':');
    for (const QJsonValue &v : applied) {
        const QJsonObject entry = v.toObject();
        const QString key = editKey(
            entry.value(QStringLiteral("type")).toString(), entry.value(QStringLiteral("id")).toString());
        const bool own = entry.value(QStringLiteral("mutation_id")).toString().startsWith(ownPrefix);
        if (entry.value(QStringLiteral("action")).toString() == QLatin1String("delete")) {
            deletions.insert(key);
            if (own) {
                ownDeletions.insert(key);
            }
        } else if (own) {
            upserts[key].append(
                QJsonDocument::fromJson(entry.value(QStringLiteral("data")).toString().toUtf8()).object());
        }
    }
    QHash<QString, QJsonObject> server;
    for (const UploadedType &type : uploadedTypes()) {
        for (const QJsonValue &v : serverRecords.value(type.entity).toArray()) {
            const QJsonObject row = v.toObject();
            server.insert(editKey(type.entity, row.value(type.wireIdKey).toString()), row);
        }
    }
    QList<Divergence> out;
    for (const PendingEdit &edit : edits) {
        const auto type = std::find_if(uploadedTypes().cbegin(), uploadedTypes().cend(),
            [&](const UploadedType &t) { return t.entity == edit.entity; });
        if (type == uploadedTypes().cend()) {
            continue;
        }
        const QString key = editKey(edit.entity, edit.id);
        if (excuses.keptServerAt.value(key, -1) >= edit.checkpoint || excuses.unseenOnServer.contains(key)) {
            continue;
        }
        const auto there = server.constFind(key);
        // Made and removed again here before any of it was sent: nothing to keep. A focus record
        // deleted here is dropped without upload, so its edits before that go with it.
        if (!excuses.heldHere.contains(key) && (there == server.constEnd() || type->deletionsStayLocal)) {
            continue;
        }
        const qint64 state = stateOf(edit.row, QStringLiteral("syncState"));
        if (state == -1) {
            const bool gone = deletions.contains(key)
                || (there != server.constEnd() && stateOf(*there, QStringLiteral("syncState")) == -1);
            if (!gone && !type->deletionsStayLocal && !excuses.undeletable.contains(key)) {
                out.append({ edit.entity, edit.id,
                    QStringLiteral("a deletion made here (checkpoint %1) never reached the server")
                        .arg(edit.checkpoint) });
            }
            continue;
        }
        const qint64 editTime = stateOf(edit.row, QStringLiteral("syncTime"));
        // A later deletion of this device's reached the server: the record was meant to go.
        bool kept = ownDeletions.contains(key);
        for (const QJsonObject &data : upserts.value(key)) {
            if (stateOf(data, QStringLiteral("syncTime")) > editTime) {
                kept = true; // a later edit of this device, made on top of this one, reached the server
                break;
            }
            bool same = true;
            for (auto field = edit.row.constBegin(); same && field != edit.row.constEnd(); ++field) {
                const QString wireKey = field.key() == type->localIdKey ? type->wireIdKey : field.key();
                if (isUploadedField(*type, field.key()) && data.contains(wireKey)) {
                    same = sameValue(field.value(), data.value(wireKey));
                }
            }
            if (same) {
                kept = true;
                break;
            }
        }
        if (!kept) {
            QStringList values;
            for (const QString field :
                { QStringLiteral("title"), QStringLiteral("parentIndexId"), QStringLiteral("categoryIndexId"),
                    QStringLiteral("deleteTime"), QStringLiteral("syncTime"), QStringLiteral("version") }) {
                if (edit.row.contains(field)) {
                    values.append(field + QLatin1Char('=') + textOf(edit.row.value(field)));
                }
            }
            out.append({ edit.entity, edit.id,
                QStringLiteral("an edit made here (checkpoint %1, syncState %2: %3) never reached the server")
                    .arg(edit.checkpoint)
                    .arg(state)
                    .arg(values.join(QLatin1Char(' '))) });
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
