#pragma once

#include "core/model/FieldMap.h"
#include "core/model/RecordDecodeError.h"
#include "core/model/StoredEnum.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>

// Records: immutable values whose fields are listed once, in declaration order, in an X-macro
// table; everything else is generated from that table.
//
// Declaring a record:
//
//   #define TARNWICK_TAG_FIELDS(F) F(RecordId, id, std::nullopt) F(QString, tagIndexId, {}) ...
//   (one F(kind, name, default) per line, each line ending in a backslash)
//   struct Tag
//   {
//       TARNWICK_TAG_FIELDS(TARNWICK_RECORD_MEMBER)      // the fields with their defaults
//       TARNWICK_RECORD(Tag, TARNWICK_TAG_FIELDS)         // ==, qHash, hashCode, toString
//       TARNWICK_RECORD_MAP_FORM(Tag)                     // fromJson, toJson
//       TARNWICK_RECORD_COPY(Tag, TARNWICK_TAG_FIELDS)    // Changes, copyWith
//   };
//
// and in Tag.cpp: TARNWICK_RECORD_DEFINE(Tag), TARNWICK_RECORD_DEFINE_MAP_FORM(Tag) and
// TARNWICK_RECORD_DEFINE_COPY(Tag, TARNWICK_TAG_FIELDS).
//
// A table row is F(kind, name, default). A row without a default (F(Required<qint64>, userId))
// is a field every construction must give: leaving it out does not compile.
//
// Using a record:
//
//   Tag tag{.tagIndexId = id, .title = QStringLiteral("工作")};   // other fields: defaults
//   FieldMap row = tag.toJson();            // every field, declaration order, `id` included
//   Tag again = Tag::fromJson(row);         // throws RecordDecodeError on a wrong kind
//   Tag renamed = tag.copyWith({.title = QStringLiteral("生活")});
//   Tag fresh = tag.copyWith({.id = noId}); // a copy without `id`, to insert as a new row
//
// Decoding rules (`fromJson`): keys that are not fields are ignored; a missing key and a null
// value give the field's default; an integer field takes an integer, or a finite number truncated
// toward zero (2.9 -> 2, -1.5 -> -1) that fits in 64 bits; a text field takes text unchanged; `id`
// takes what an integer field takes and is empty for null. Anything else throws
// RecordDecodeError naming the record and the field.

namespace tarnwick {

// The local row number: empty until the record was read back from its table.
using RecordId = std::optional<qint64>;
// Gives `id` as empty in a copy: `record.copyWith({.id = noId})`. (Leaving `.id` out, or giving
// it as std::nullopt, keeps the source's id.)
inline constexpr RecordId noId {};

// A field every construction must give: it has no default constructor, so designated
// initialisation that leaves it out does not compile. Reads as the plain value.
template <typename T> struct Required
{
    Required(T v)
        : value(std::move(v))
    {
    }
    operator const T &() const { return value; }
    T value;
};

namespace recorddetail {

template <typename T> struct ChangeTypeOf
{
    using type = T;
};
template <typename T> struct ChangeTypeOf<Required<T>>
{
    using type = T;
};
template <typename T> using ChangeType = typename ChangeTypeOf<T>::type;

// --- decoding one field (throws RecordDecodeError) ---
void decodeInto(qint64 &out, const FieldValue &value, QLatin1StringView record, QLatin1StringView field);
void decodeInto(QString &out, const FieldValue &value, QLatin1StringView record, QLatin1StringView field);
void decodeInto(RecordId &out, const FieldValue &value, QLatin1StringView record, QLatin1StringView field);

inline FieldValue encodeValue(qint64 value)
{
    return FieldValue(value);
}
inline FieldValue encodeValue(const QString &value)
{
    return FieldValue(value);
}
inline FieldValue encodeValue(const RecordId &value)
{
    return value ? FieldValue(*value) : FieldValue();
}

// --- text form of one field value ---
inline void appendText(QString &out, qint64 value)
{
    out += QString::number(value);
}
inline void appendText(QString &out, const QString &value)
{
    out += value;
}
inline void appendText(QString &out, bool value)
{
    out += value ? QLatin1StringView("true") : QLatin1StringView("false");
}
inline void appendText(QString &out, const RecordId &value)
{
    if (value)
        out += QString::number(*value);
    else
        out += QLatin1StringView("null");
}
template <StoredEnumeration E> void appendText(QString &out, E value)
{
    out += enumToString(value);
}
template <typename T> void appendText(QString &out, const Required<T> &value)
{
    appendText(out, value.value);
}
// A field whose type is a record of its own (a nested reply record) or a type that prints itself
// (a secret that must not appear in logs) prints through its own toString.
template <typename T>
requires requires(const T &v)
{
    {
        v.toString()
        } -> std::convertible_to<QString>;
}
void appendText(QString &out, const T &value)
{
    out += value.toString();
}
template <typename T> void appendText(QString &out, const std::optional<T> &value)
{
    if (value)
        appendText(out, *value);
    else
        out += QLatin1StringView("null");
}

template <typename T> void appendText(QString &out, const QList<T> &list)
{
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += QLatin1StringView(", ");
        appendText(out, list.at(i));
    }
    out += QLatin1Char(']');
}

// --- hash of one field value ---
inline size_t combineHash(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
inline size_t hashValue(qint64 value, size_t seed)
{
    return qHash(value, seed);
}
inline size_t hashValue(const QString &value, size_t seed)
{
    return qHash(value, seed);
}
inline size_t hashValue(bool value, size_t seed)
{
    return qHash(value ? 1 : 0, seed);
}
inline size_t hashValue(const RecordId &value, size_t seed)
{
    return value ? qHash(*value, seed) : combineHash(seed, 0x5bd1e995);
}
template <StoredEnumeration E> size_t hashValue(E value, size_t seed)
{
    return qHash(storedNumber(value), seed);
}
template <typename T> size_t hashValue(const Required<T> &value, size_t seed)
{
    return hashValue(value.value, seed);
}
template <typename T>
requires requires(const T &v, size_t seed)
{
    {
        v.hashCode(seed)
        } -> std::convertible_to<size_t>;
}
size_t hashValue(const T &value, size_t seed)
{
    return value.hashCode(seed);
}
template <typename T> size_t hashValue(const std::optional<T> &value, size_t seed)
{
    return value ? hashValue(*value, seed) : combineHash(seed, 0x5bd1e995);
}
template <typename T> size_t hashValue(const QList<T> &list, size_t seed)
{
    size_t h = qHash(list.size(), seed);
    for (const T &item : list)
        h = combineHash(h, hashValue(item, seed));
    return h;
}

// --- whole records ---
template <typename R> QString recordToString(const R &record)
{
    QString out;
    out.reserve(R::fieldCount * 16);
    out += R::recordName;
    out += QLatin1Char('(');
    bool first = true;
    R::visitFields([&](QLatin1StringView name, auto member) {
        if (!first)
            out += QLatin1StringView(", ");
        first = false;
        out += name;
        out += QLatin1StringView(": ");
        appendText(out, record.*member);
    });
    out += QLatin1Char(')');
    return out;
}

template <typename R> size_t recordHash(const R &record, size_t seed)
{
    size_t h = qHash(R::recordName, seed);
    R::visitFields(
        [&](QLatin1StringView, auto member) { h = combineHash(h, hashValue(record.*member, seed)); });
    return h;
}

// The field names as map keys, shared by every map the record type encodes (never allocated
// again after the first call).
template <typename R> const FieldMap::Keys &staticKeys()
{
    static const FieldMap::Keys keys = [] {
        FieldMap::Keys k;
        k.reserve(R::fieldCount);
        R::visitFields([&](QLatin1StringView name, auto) {
            k.append(QByteArray::fromRawData(name.data(), name.size()));
        });
        return k;
    }();
    return keys;
}

template <typename R> FieldMap encodeRecord(const R &record)
{
    FieldMap map(staticKeys<R>());
    R::visitFields([&](QLatin1StringView, auto member) { map.appendValue(encodeValue(record.*member)); });
    return map;
}

template <typename R> R decodeRecord(const FieldMap &map)
{
    R record;
    const FieldMap::Keys &own = staticKeys<R>();
    if (map.size() == R::fieldCount && map.keys().constData() == own.constData()) {
        // A map this record type encoded: the fields sit at their own positions.
        qsizetype i = 0;
        R::visitFields([&](QLatin1StringView name, auto member) {
            decodeInto(record.*member, map.valueAt(i++), R::recordName, name);
        });
    } else {
        qsizetype cursor = 0;
        R::visitFields([&](QLatin1StringView name, auto member) {
            if (const FieldValue *value = map.findFrom(name, cursor))
                decodeInto(record.*member, *value, R::recordName, name);
        });
    }
    return record;
}

template <typename R> R decodeRecord(const QJsonObject &object)
{
    R record;
    R::visitFields([&](QLatin1StringView name, auto member) {
        const auto it = object.constFind(name);
        if (it != object.constEnd())
            decodeInto(record.*member, FieldValue::fromJson(*it), R::recordName, name);
    });
    return record;
}

} // namespace recorddetail
} // namespace tarnwick

// ---- table expansions ----
#define TARNWICK_RECORD_MEMBER(type, name, ...) type name __VA_OPT__(= __VA_ARGS__);
#define TARNWICK_RECORD_CHANGE(type, name, ...)                                                              \
    std::optional<::tarnwick::recorddetail::ChangeType<type>> name = std::nullopt;
#define TARNWICK_RECORD_VISIT(type, name, ...) visitor(QLatin1StringView(#name), &Self::name);
#define TARNWICK_RECORD_COUNT(type, name, ...) +1
#define TARNWICK_RECORD_APPLY(type, name, ...)                                                               \
    if (changes.name)                                                                                        \
        copy.name = *changes.name;

// Equality over every field in declaration order, hash, text form "Type(field: value, ...)".
#define TARNWICK_RECORD(Type, FIELDS)                                                                        \
    using Self = Type;                                                                                       \
    static constexpr QLatin1StringView recordName { #Type };                                                 \
    static constexpr int fieldCount = 0 FIELDS(TARNWICK_RECORD_COUNT);                                       \
    /* Calls visitor(name, &Type::field) for every field in declaration order. */                            \
    template <typename Visitor> static void visitFields(Visitor &&visitor)                                   \
    {                                                                                                        \
        FIELDS(TARNWICK_RECORD_VISIT)                                                                        \
    }                                                                                                        \
    friend bool operator==(const Type &, const Type &) = default;                                            \
    size_t hashCode(size_t seed = 0) const;                                                                  \
    friend size_t qHash(const Type &record, size_t seed = 0)                                                 \
    {                                                                                                        \
        return record.hashCode(seed);                                                                        \
    }                                                                                                        \
    QString toString() const;

// fromJson (from a map or a JSON object) and toJson; the field names as map keys.
#define TARNWICK_RECORD_MAP_FORM(Type)                                                                       \
    static Type fromJson(const ::tarnwick::FieldMap &map);                                                   \
    static Type fromJson(const QJsonObject &object);                                                         \
    ::tarnwick::FieldMap toJson() const;                                                                     \
    static const ::tarnwick::FieldMap::Keys &fieldKeys();

// `Changes`: one optional per field; copyWith keeps every field whose change is empty.
#define TARNWICK_RECORD_COPY(Type, FIELDS)                                                                   \
    struct Changes                                                                                           \
    {                                                                                                        \
        FIELDS(TARNWICK_RECORD_CHANGE)                                                                       \
    };                                                                                                       \
    Type copyWith(const Changes &changes) const;

#define TARNWICK_RECORD_DEFINE(Type)                                                                         \
    size_t Type::hashCode(size_t seed) const                                                                 \
    {                                                                                                        \
        return ::tarnwick::recorddetail::recordHash(*this, seed);                                            \
    }                                                                                                        \
    QString Type::toString() const                                                                           \
    {                                                                                                        \
        return ::tarnwick::recorddetail::recordToString(*this);                                              \
    }

#define TARNWICK_RECORD_DEFINE_MAP_FORM(Type)                                                                \
    Type Type::fromJson(const ::tarnwick::FieldMap &map)                                                     \
    {                                                                                                        \
        return ::tarnwick::recorddetail::decodeRecord<Type>(map);                                            \
    }                                                                                                        \
    Type Type::fromJson(const QJsonObject &object)                                                           \
    {                                                                                                        \
        return ::tarnwick::recorddetail::decodeRecord<Type>(object);                                         \
    }                                                                                                        \
    ::tarnwick::FieldMap Type::toJson() const                                                                \
    {                                                                                                        \
        return ::tarnwick::recorddetail::encodeRecord(*this);                                                \
    }                                                                                                        \
    const ::tarnwick::FieldMap::Keys &Type::fieldKeys()                                                      \
    {                                                                                                        \
        return ::tarnwick::recorddetail::staticKeys<Type>();                                                 \
    }

#define TARNWICK_RECORD_DEFINE_COPY(Type, FIELDS)                                                            \
    Type Type::copyWith(const Changes &changes) const                                                        \
    {                                                                                                        \
        Type copy = *this;                                                                                   \
        FIELDS(TARNWICK_RECORD_APPLY)                                                                        \
        return copy;                                                                                         \
    }
