#include "core/sync/SyncJson.h"

#include <cmath>

namespace tarnwick {

qint64 SyncJson::asInt(const QJsonValue &value, qint64 fallback)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        // A whole number in the 64-bit range answers toInteger alike whatever the default; asking
        // twice tells it from a fraction without building a QVariant.
        const qint64 whole = value.toInteger(0);
        if (whole == value.toInteger(1)) {
            return whole;
        }
        const double number = std::trunc(value.toDouble());
        if (!std::isfinite(number) || number >= 9.2e18 || number <= -9.2e18) {
            return fallback;
        }
        return static_cast<qint64>(number);
    }
    case QJsonValue::String:
        return asInt(value.toString(), fallback);
    default:
        return fallback;
    }
}

qint64 SyncJson::asInt(const QString &text, qint64 fallback)
{
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

} // namespace tarnwick
