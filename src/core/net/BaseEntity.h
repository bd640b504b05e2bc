#pragma once

#include "core/net/ErrorEntity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tarnwick {

// The data type of a call that expects no data: the reply's "data" is dropped.
struct NoData
{
    bool operator==(const NoData &) const = default;
};

// Turns one JSON object of a reply's "data" into the caller's record; throws on a wrong shape.
template <typename R> using Decoder = std::function<R(const QJsonObject &)>;

// The decoder a record type brings: its own strict fromJson; for QJsonObject the object itself.
template <typename R> Decoder<R> defaultDecoder()
{
    if constexpr (std::same_as<R, NoData>) {
        return {};
    } else if constexpr (std::same_as<R, QJsonObject>) {
        return [](const QJsonObject &object) { return object; };
    } else {
        return [](const QJsonObject &object) { return R::fromJson(object); };
    }
}

// A reply that is not a readable envelope: not JSON, not an object, "code" not an integer, "msg"
// not text, or "data" of the wrong shape.
class EnvelopeError : public std::runtime_error
{
public:
    explicit EnvelopeError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The envelope of a reply before its data is decoded.
struct Envelope
{
    int code = -1;
    QString message;
    // Undefined when the reply has no "data".
    QJsonValue data;

    // Reads {"code": integer, "msg": text, "data": ...}; throws EnvelopeError.
    static Envelope parse(const QByteArray &body);
    static Envelope fromObject(const QJsonObject &object);
    bool hasData() const { return !data.isUndefined() && !data.isNull(); }
};

namespace netdetail {
QString jsonText(const QJsonValue &value);
template <typename T> QString dataText(const T &value)
{
    if constexpr (std::same_as<T, NoData>) {
        return QStringLiteral("null");
    } else if constexpr (std::same_as<T, QJsonObject>) {
        return jsonText(value);
    } else if constexpr (requires { value.toString(); }) {
        return value.toString();
    } else {
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += QStringLiteral(", ");
            out += dataText(value.at(i));
        }
        return out + QLatin1Char(']');
    }
}
} // namespace netdetail

// The result of every API call: the server's envelope, or a failure the client made (then
// `isClientError` is true and `data` is empty). A call succeeded exactly when `code` is 200.
//
// T is the decoded data: a record, QJsonObject, NoData, or a QList of records in the list form.
template <typename T> struct BaseEntity
{
    int code = -1;
    QString message;
    std::optional<T> data;
    bool isClientError = false;
    // The client has shown this failure to the user itself (a reply it could not read), so the
    // caller need not tell of it again.
    bool shownToUser = false;

    bool isSuccess() const { return code == 200; }
    ErrorEntity toError() const { return { code, message }; }
    static BaseEntity fromError(const ErrorEntity &error)
    {
        return { error.code, error.message, std::nullopt, true };
    }

    // "code = <code>, message = <message>, data = <data>"; a client-made failure prints as its
    // ErrorEntity. Records print without their secrets.
    QString toString() const
    {
        if (isClientError)
            return toError().toString();
        return toError().toString() + QStringLiteral(", data = ")
            + (data ? netdetail::dataText(*data) : QStringLiteral("null"));
    }
};

// The single form: data is the decoder's result for the reply's "data" when present, not null and
// a decoder was given. Throws (EnvelopeError, RecordDecodeError or the decoder's own error).
template <typename R> BaseEntity<R> decodeSingle(const Envelope &envelope, const Decoder<R> &decoder)
{
    BaseEntity<R> entity { envelope.code, envelope.message, std::nullopt, false };
    if (envelope.hasData() && decoder) {
        if (!envelope.data.isObject())
            throw EnvelopeError(QStringLiteral("reply data is not an object"));
        entity.data = decoder(envelope.data.toObject());
    }
    return entity;
}

// The list form: "data" absent or null gives the empty list; otherwise it must be an array whose
// every element passes the decoder (without a decoder nothing is appended).
template <typename R> BaseEntity<QList<R>> decodeList(const Envelope &envelope, const Decoder<R> &decoder)
{
    BaseEntity<QList<R>> entity { envelope.code, envelope.message, QList<R> {}, false };
    if (!envelope.hasData())
        return entity;
    if (!envelope.data.isArray())
        throw EnvelopeError(QStringLiteral("reply data is not an array"));
    if (!decoder)
        return entity;
    for (const QJsonValue &element : envelope.data.toArray()) {
        if (!element.isObject())
            throw EnvelopeError(QStringLiteral("reply data element is not an object"));
        entity.data->append(decoder(element.toObject()));
    }
    return entity;
}

} // namespace tarnwick
