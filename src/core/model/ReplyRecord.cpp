/*
 * Decodes the basic JSON kinds for reply records. Each `decodeValue` refuses a value of the wrong
 * kind through `failKind`, which throws, so `out` keeps its old content on a mismatch. The
 * header's templates call these overloads for fields, optionals and list elements.
 */
#include "core/model/ReplyRecord.h"

namespace tarnwick::replydetail {

namespace {
QLatin1StringView kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QLatin1StringView("null");
    case QJsonValue::Bool:
        return QLatin1StringView("a boolean");
    case QJsonValue::Double:
        return QLatin1StringView("a number");
    case QJsonValue::String:
        return QLatin1StringView("text");
    case QJsonValue::Array:
        return QLatin1StringView("an array");
    case QJsonValue::Object:
        return QLatin1StringView("an object");
    case QJsonValue::Undefined:
        // `QJsonObject::value` gives Undefined for an absent key, so `decodeField` reports a
        // missing field with the text below.
        break;
    }
    return QLatin1StringView("nothing (the key is missing)");
}
} // namespace

void failKind(
    QLatin1StringView record, QLatin1StringView field, QLatin1StringView expected, const QJsonValue &value)
{
    throw RecordDecodeError(record, field,
        QLatin1StringView("expected ") + expected + QLatin1StringView(", got ") + kindName(value));
}

void decodeValue(qint64 &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    // List elements come here without the null check in `decodeField`, so null must be refused
    // now; the stored-record rules would turn it into a default.
    if (!value.isDouble())
        failKind(record, field, QLatin1StringView("a number"), value);
    // The model's integer rule: whole numbers exactly, others truncated toward zero, range-checked.
    recorddetail::decodeInto(out, FieldValue::fromJson(value), record, field);
}

void decodeValue(QString &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    if (!value.isString())
        failKind(record, field, QLatin1StringView("text"), value);
    out = value.toString();
}

void decodeValue(bool &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    if (!value.isBool())
        failKind(record, field, QLatin1StringView("a boolean"), value);
    out = value.toBool();
}

void decodeValue(SecretText &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    QString text;
    // Goes through the text overload, whose error names only the kind of value received, so no
    // content reaches the message.
    decodeValue(text, value, record, field);
    out = SecretText(std::move(text));
}

} // namespace tarnwick::replydetail
