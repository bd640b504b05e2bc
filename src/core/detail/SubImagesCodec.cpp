/*
 * Converts between an item's image list and its JSON text; reading is all or nothing, so callers
 * get the full list or an empty one.
 */
#include "core/detail/SubImagesCodec.h"

#include "core/detail/DeltaCodec.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarnwick {

QStringList SubImagesCodec::read(const QString &subImages)
{
    // Stricter than the JSON parser, which would accept blanks around the brackets.
    if (subImages.isEmpty() || !subImages.startsWith(QLatin1Char('['))
        || !subImages.endsWith(QLatin1Char(']'))) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(subImages.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isArray()) {
        return {};
    }
    QStringList addresses;
    for (const QJsonValue &value : json.array()) {
        // One wrong element discards the addresses already collected: ["a", 1] gives no images,
        // not "a".
        if (!value.isString()) {
            return {};
        }
        addresses.append(value.toString());
    }
    return addresses;
}

QString SubImagesCodec::write(const QStringList &addresses)
{
    return DeltaCodec::writeJson(QJsonArray::fromStringList(addresses));
}

} // namespace tarnwick
