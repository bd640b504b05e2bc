/*
 * Reads the outer layer of a server reply and refuses one that does not have the agreed shape. Raw
 * bytes go through the JSON parser and then the object check, and both failures surface as
 * EnvelopeError, so a caller has one type to catch. The data value is passed on undecoded.
 */
#include "core/net/BaseEntity.h"

#include <QCborValue>
#include <QJsonArray>

namespace tarnwick {

Envelope Envelope::parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw EnvelopeError(QStringLiteral("reply is not JSON: ") + error.errorString());
    }
    if (!document.isObject()) {
        throw EnvelopeError(QStringLiteral("reply is not a JSON object"));
    }
    return fromObject(document.object());
}

Envelope Envelope::fromObject(const QJsonObject &object)
{
    const QJsonValue code = object.value(QLatin1StringView("code"));
    // A whole number written without fraction: "200" (text) and 200.5 are refused. The CBOR form
    // keeps the integer/double distinction that QJsonValue::isDouble hides.
    const QCborValue cbor = QCborValue::fromJsonValue(code);
    // An absent code is undefined and fails here too. The range is tested before the narrowing
    // below, so 2147483648 is refused instead of wrapping to a negative code.
    if (!cbor.isInteger() || cbor.toInteger() < INT_MIN || cbor.toInteger() > INT_MAX) {
        throw EnvelopeError(QStringLiteral("reply code is not an integer"));
    }
    const QJsonValue msg = object.value(QLatin1StringView("msg"));
    if (!msg.isString()) {
        throw EnvelopeError(QStringLiteral("reply msg is missing or not text"));
    }
    return { int(cbor.toInteger()), msg.toString(), object.value(QLatin1StringView("data")) };
}

namespace netdetail {
QString jsonText(const QJsonValue &value)
{
    // QJsonDocument holds just an object or an array, so plain values take the QVariant route at
    // the end.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}
} // namespace netdetail

} // namespace tarnwick
