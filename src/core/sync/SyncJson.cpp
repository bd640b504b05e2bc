#include "core/sync/SyncJson.h"

#include <QMetaType>
#include <QVariant>

#include <cmath>

namespace tarnwick {

qint64 SyncJson::asInt(const QJsonValue &value, qint64 fallback)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        // A JSON integer arrives as qlonglong; only a value with a fraction or beyond the range
        // comes as double.
        const QVariant held = value.toVariant();
        if (held.typeId() == QMetaType::LongLong) {
            return held.toLongLong();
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
