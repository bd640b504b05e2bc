#include "core/sync/SyncV2SnapshotNormalizer.h"

#include <QJsonArray>
#include <QStringList>

namespace tarnwick {

QString SyncV2SnapshotNormalizer::_snakeToLowerCamel(const QString &key)
{
    const QStringList pieces = key.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        out += i == 0 ? piece : piece.left(1).toUpper() + piece.mid(1);
    }
    return out;
}

QJsonValue SyncV2SnapshotNormalizer::_normalizeValue(const QJsonValue &value)
{
    if (value.isObject()) {
        // Every key of a JSON object is text, so nested maps keep all their entries here.
        return normalize(value.toObject());
    }
    if (value.isArray()) {
        QJsonArray list;
        for (const QJsonValue &element : value.toArray()) {
            list.append(_normalizeValue(element));
        }
        return list;
    }
    return value;
}

QJsonObject SyncV2SnapshotNormalizer::normalize(const QJsonObject &snapshot)
{
    static const QString kOwner = QStringLiteral("ownerId");
    QJsonObject out;
    // QJsonObject keeps its keys sorted, so "first" below means first in that order, which is
    // also the order the entries are visited in.
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        const QString &key = it.key();
        const QJsonValue value = _normalizeValue(it.value());
        if (key == QLatin1String("user_id")) {
            if (!snapshot.contains(kOwner) && !out.contains(kOwner)) {
                out.insert(kOwner, value);
            }
            continue;
        }
        if (key.contains(QLatin1Char('_'))) {
            const QString camel = _snakeToLowerCamel(key);
            if (!camel.isEmpty() && !snapshot.contains(camel) && !out.contains(camel)) {
                out.insert(camel, value);
            }
            continue;
        }
        out.insert(key, value);
    }
    if (out.contains(QStringLiteral("userId")) && !out.contains(kOwner)) {
        out.insert(kOwner, out.value(QStringLiteral("userId")));
    }
    return out;
}

} // namespace tarnwick
