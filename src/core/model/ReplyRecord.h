#pragma once

#include "core/model/Record.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// Reply records: the "data" of server replies, declared with the same field tables as the stored
// records (F(kind, name, default); the JSON key is the field name) but decoded strictly:
//
//   #define TARNWICK_TEMP_TOKEN_FIELDS(F) F(QString, tempToken, {})
//   struct TempTokenEntity
//   {
//       TARNWICK_TEMP_TOKEN_FIELDS(TARNWICK_RECORD_MEMBER)
//       TARNWICK_REPLY_RECORD(TempTokenEntity, TARNWICK_TEMP_TOKEN_FIELDS)
//   };
//   // .cpp: TARNWICK_REPLY_RECORD_DEFINE(TempTokenEntity)
//
// Decoding rules (`fromJson`, throws RecordDecodeError): every field's key is required, and a
// missing key, a null or a value of another kind fails the whole record; keys that are not fields
// are ignored. Field kinds:
//   qint64        any JSON number, truncated toward zero (12.0 -> 12, 2.9 -> 2)
//   QString       text, unchanged
//   bool          true or false
//   SecretText    text that never appears in a text form (tokens, keys)
//   a record      a JSON object decoded by that record's own fromJson
//   QList<T>      a JSON array whose every element decodes as T
//   std::optional<T>  the one kind that may be missing or null (gives none)
//
// `toJson` gives a JSON object of every field under its key (nested records and lists encoded by
// their own rules, none as null). QJsonObject keeps its keys sorted, so the table order is not the
// key order of the encoded object; nothing that reads these objects depends on key order.

namespace tarnwick {

// A text that must never be printed: its text form is "<redacted>" (or "" when empty), so a
// record holding it can be logged. The value itself is read with value() or by conversion.
class SecretText
{
public:
    SecretText() = default;
    SecretText(QString value)
        : m_value(std::move(value))
    {
    }
    SecretText(const char *utf8)
        : m_value(QString::fromUtf8(utf8))
    {
    }
    const QString &value() const { return m_value; }
    operator const QString &() const { return m_value; }
    bool isEmpty() const { return m_value.isEmpty(); }
    QString toString() const { return m_value.isEmpty() ? QString() : QStringLiteral("<redacted>"); }
    size_t hashCode(size_t seed) const { return qHash(m_value, seed); }
    friend bool operator==(const SecretText &, const SecretText &) = default;

private:
    QString m_value;
};

namespace replydetail {

template <typename T>
concept ReplyRecordType = requires(const QJsonObject &o, const T &r)
{
    {
        T::fromJson(o)
        } -> std::same_as<T>;
    {
        r.toJson()
        } -> std::same_as<QJsonObject>;
};

[[noreturn]] void failKind(
    QLatin1StringView record, QLatin1StringView field, QLatin1StringView expected, const QJsonValue &value);

void decodeValue(qint64 &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field);
void decodeValue(QString &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field);
void decodeValue(bool &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field);
void decodeValue(SecretText &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field);
template <ReplyRecordType R>
void decodeValue(R &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    if (!value.isObject())
        failKind(record, field, QLatin1StringView("an object"), value);
    out = R::fromJson(value.toObject());
}
template <typename T>
void decodeValue(QList<T> &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    if (!value.isArray())
        failKind(record, field, QLatin1StringView("an array"), value);
    const QJsonArray array = value.toArray();
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        T item {};
        decodeValue(item, element, record, field);
        list.append(std::move(item));
    }
    out = std::move(list);
}

// A missing key reads as undefined; only std::optional accepts it (and null).
template <typename T>
void decodeField(T &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    if (value.isUndefined() || value.isNull())
        failKind(record, field, QLatin1StringView("a value"), value);
    decodeValue(out, value, record, field);
}
template <typename T>
void decodeField(
    std::optional<T> &out, const QJsonValue &value, QLatin1StringView record, QLatin1StringView field)
{
    if (value.isUndefined() || value.isNull()) {
        out = std::nullopt;
        return;
    }
    T item {};
    decodeValue(item, value, record, field);
    out = std::move(item);
}

inline QJsonValue encodeValue(qint64 value)
{
    return QJsonValue(value);
}
inline QJsonValue encodeValue(const QString &value)
{
    return QJsonValue(value);
}
inline QJsonValue encodeValue(bool value)
{
    return QJsonValue(value);
}
inline QJsonValue encodeValue(const SecretText &value)
{
    return QJsonValue(value.value());
}
template <ReplyRecordType R> QJsonValue encodeValue(const R &value)
{
    return value.toJson();
}
template <typename T> QJsonValue encodeValue(const std::optional<T> &value)
{
    return value ? encodeValue(*value) : QJsonValue(QJsonValue::Null);
}
template <typename T> QJsonValue encodeValue(const QList<T> &list)
{
    QJsonArray array;
    for (const T &item : list)
        array.append(encodeValue(item));
    return array;
}

template <typename R> R decodeReply(const QJsonObject &object)
{
    R record {};
    R::visitFields([&](QLatin1StringView name, auto member) {
        decodeField(record.*member, object.value(name), R::recordName, name);
    });
    return record;
}

template <typename R> QJsonObject encodeReply(const R &record)
{
    QJsonObject object;
    R::visitFields(
        [&](QLatin1StringView name, auto member) { object.insert(name, encodeValue(record.*member)); });
    return object;
}

} // namespace replydetail
} // namespace tarnwick

// Equality, hash, text form (TARNWICK_RECORD), strict fromJson and toJson.
#define TARNWICK_REPLY_RECORD(Type, FIELDS)                                                                  \
    TARNWICK_RECORD(Type, FIELDS)                                                                            \
    static Type fromJson(const QJsonObject &object);                                                         \
    QJsonObject toJson() const;

#define TARNWICK_REPLY_RECORD_DEFINE(Type)                                                                   \
    TARNWICK_RECORD_DEFINE(Type)                                                                             \
    Type Type::fromJson(const QJsonObject &object)                                                           \
    {                                                                                                        \
        return ::tarnwick::replydetail::decodeReply<Type>(object);                                           \
    }                                                                                                        \
    QJsonObject Type::toJson() const                                                                         \
    {                                                                                                        \
        return ::tarnwick::replydetail::encodeReply(*this);                                                  \
    }
