// Reading the results of a mutate reply: their fields with the JSON types they must have, the
// record a snapshot names, and the check of each result against the request it answers (only a
// result of a mutation sent, naming that mutation's record, is taken).

#include "core/sync/SyncUploadInternal.h"

#include "core/base/LogUtil.h"
#include "core/sync/SyncJson.h"

#include <QJsonDocument>

#include <limits>

namespace tarnwick {

namespace syncupload {

namespace {
std::optional<QJsonObject> resultObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    if (!v.isObject()) {
        throw SyncResultShapeError(QStringLiteral("\"%1\" is not an object").arg(key));
    }
    return v.toObject();
}

// The record id a snapshot names under the first of `keys` present; empty when none is.
QString namedId(const std::optional<QJsonObject> &snapshot, const QStringList &keys)
{
    if (!snapshot) {
        return {};
    }
    for (const QString &key : keys) {
        const QString id = resultText(*snapshot, key);
        if (snapshot->contains(key) && !snapshot->value(key).isNull()) {
            return id;
        }
    }
    return {};
}
} // namespace

QString logHead(const SyncEntityDesc &desc)
{
    return QStringLiteral("sync v2 mutate(") + desc.entityType + QStringLiteral(") ");
}

// --- reading results ---
MutationResult readResult(const QJsonObject &object)
{
    MutationResult r;
    r.raw = object;
    r.mutationId = resultText(object, QStringLiteral("mutation_id"));
    r.status = resultText(object, QStringLiteral("status"));
    r.appliedRev = SyncJson::asInt(object.value(QStringLiteral("applied_rev")), 0);
    r.client = resultObject(object, QStringLiteral("clientAppliedSnapshot"));
    r.server = resultObject(object, QStringLiteral("serverSnapshotBefore"));
    r.errorCode = SyncJson::asInt(object.value(QStringLiteral("error_code")), 0);
    r.errorMessage = resultText(object, QStringLiteral("error_message"));
    return r;
}

QString resultText(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return {};
    }
    if (!v.isString()) {
        throw SyncResultShapeError(QStringLiteral("\"%1\" is not text").arg(key));
    }
    return v.toString();
}

// A snapshot's integer: none when absent or null; anything but a whole number is an error.
std::optional<qint64> snapshotInteger(const QJsonObject &snapshot, const QString &key)
{
    const QJsonValue v = snapshot.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(kNotWhole);
    if (!v.isDouble() || n == kNotWhole) {
        throw SyncResultShapeError(QStringLiteral("snapshot \"%1\" is not an integer").arg(key));
    }
    return n;
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void logResultsSummary(const SyncEntityDesc &desc, const QList<QJsonObject> &results)
{
    if (results.isEmpty()) {
        return;
    }
    QStringList order;
    QHash<QString, int> counts;
    const QJsonObject *conflict = nullptr;
    const QJsonObject *error = nullptr;
    for (const QJsonObject &r : results) {
        const QString status = r.value(QStringLiteral("status")).toString();
        if (!counts.contains(status)) {
            order.append(status);
        }
        counts[status] += 1;
        if (!conflict && status == QStringLiteral("conflict")) {
            conflict = &r;
        }
        if (!error && status == QStringLiteral("error")) {
            error = &r;
        }
    }
    QStringList parts;
    for (const QString &status : order) {
        parts.append(status + QStringLiteral(": ") + QString::number(counts.value(status)));
    }
    LogUtil::d(
        logHead(desc) + QStringLiteral("summary: {") + parts.join(QStringLiteral(", ")) + QLatin1Char('}'));
    if (conflict) {
        LogUtil::w(logHead(desc) + QStringLiteral("conflict: mutationId=")
            + conflict->value(QStringLiteral("mutation_id")).toString());
    }
    if (error) {
        LogUtil::e(logHead(desc) + QStringLiteral("error: mutationId=")
            + error->value(QStringLiteral("mutation_id")).toString() + QStringLiteral(", errorCode=")
            + error->value(QStringLiteral("error_code")).toVariant().toString()
            + QStringLiteral(", errorMessage=") + error->value(QStringLiteral("error_message")).toString());
    }
}

// Only a result for a mutation of the chunk sent, naming that mutation's record, is taken.
CheckedResult checkResult(
    const SyncEntityDesc &desc, const QJsonObject &object, const QHash<QString, SyncV2PendingMutation> &sent)
{
    CheckedResult checked;
    checked.result = readResult(object);
    const MutationResult &result = checked.result;
    const auto it = sent.constFind(result.mutationId);
    if (result.mutationId.isEmpty() || it == sent.constEnd()) {
        LogUtil::w(logHead(desc)
            + QStringLiteral("ignored a result of a mutation not in the request: mutationId=")
            + result.mutationId);
        return checked;
    }
    checked.row = *it;
    QString named = namedId(result.client, desc.clientIdKeys);
    if (named.isEmpty()) {
        named = namedId(result.server, desc.serverIdKeys);
    }
    if (!named.isEmpty() && named != checked.row.entityId) {
        LogUtil::w(logHead(desc) + QStringLiteral("ignored a result naming another record: mutationId=")
            + checked.row.mutationId + QStringLiteral(", sent=") + checked.row.entityId
            + QStringLiteral(", named=") + named);
        return checked;
    }
    using Kind = CheckedResult::Kind;
    if (result.status == QStringLiteral("applied")
        || (result.status == QStringLiteral("duplicate") && result.appliedRev >= 1)) {
        // What the settlement takes from the snapshot is read once here, where a value of the
        // wrong kind skips this result only; found later, it would end the whole run, and every
        // run after it that meets the same answer.
        if (result.client) {
            for (const char *key : { "syncTime", "version", "last_modified_by" }) {
                snapshotInteger(*result.client, QString::fromLatin1(key));
            }
            for (const QByteArray &field : desc.appliedFields) {
                snapshotInteger(*result.client, QString::fromLatin1(field));
            }
            resultText(*result.client, QStringLiteral("last_modified_device_id"));
        }
        checked.kind = Kind::Applied;
    } else if (result.status == QStringLiteral("conflict")
        || (result.status == QStringLiteral("duplicate") && result.appliedRev < 1)) {
        checked.kind = Kind::Conflict;
    } else if (result.status == QStringLiteral("error")) {
        checked.kind = Kind::Error;
    } else {
        // Still in flight: sent again as it is at the next run.
        LogUtil::d(logHead(desc) + QStringLiteral("unhandled status=") + result.status
            + QStringLiteral(": mutationId=") + checked.row.mutationId + QStringLiteral(", resp=")
            + compactJson(object));
        checked.kind = Kind::Unhandled;
    }
    return checked;
}

} // namespace syncupload

} // namespace tarnwick
