#pragma once

#include "core/model/FieldValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>

namespace tarnwick {

// The map form of a record: an ordered list of (key, value) pairs, keys unique.
//
// `toJson()` of a record yields one with its fields in declaration order; `fromJson()` reads one.
// A database row decodes into the same type, one entry per result column, in column order.
//
// Keys and values are kept side by side in two implicitly shared lists. All maps of one record
// type share one key list (the record's static field names, no allocation at all), and all rows
// of one statement can share the key list made once from the statement's column names: copying
// a map or building one per row copies no key.
//
// Keys are UTF-8 bytes (field and column names are ASCII).
class FieldMap
{
public:
    using Keys = QList<QByteArray>;

    FieldMap() = default;
    // An entry per key; `values` must have the length of `keys`, the value at i belonging to key
    // i. Keys are taken as unique (column names of one statement, a record's field names).
    FieldMap(Keys keys, QList<FieldValue> values);
    // The keys of a row whose values follow one by one through `appendValue`, in key order.
    explicit FieldMap(Keys keys);
    void appendValue(FieldValue value) { m_values.append(std::move(value)); }
    void reserveValues(qsizetype n) { m_values.reserve(n); }

    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    QByteArrayView keyAt(qsizetype i) const { return m_keys.at(i); }
    const FieldValue &valueAt(qsizetype i) const { return m_values.at(i); }
    const Keys &keys() const { return m_keys; }
    const QList<FieldValue> &values() const { return m_values; }

    // The value under `key`, or nullptr when the map has no such key.
    const FieldValue *find(QByteArrayView key) const;
    const FieldValue *find(QLatin1StringView key) const { return find(QByteArrayView(key.data(), key.size())); }
    const FieldValue *find(QStringView key) const { return find(QByteArrayView(key.toUtf8())); }
    // The value under `key`; null when absent (a missing key and a null value read alike).
    FieldValue value(QByteArrayView key) const;
    FieldValue value(QStringView key) const { return value(QByteArrayView(key.toUtf8())); }
    bool contains(QByteArrayView key) const { return find(key) != nullptr; }

    // Replaces the value of an existing key in place, else appends the pair at the end.
    void insert(QByteArrayView key, FieldValue value);
    // Removes the pair; false when the key was absent.
    bool remove(QByteArrayView key);

    // Lookup for readers that ask for keys in roughly the map's own order (a record decoding its
    // fields one after another): starts at `cursor` and moves it past the hit, so a map in field
    // order costs one comparison per field.
    const FieldValue *findFrom(QLatin1StringView key, qsizetype &cursor) const;

    // A JSON object's members (the object's own key order, which Qt keeps sorted).
    static FieldMap fromJsonObject(const QJsonObject &object);
    // The pairs as a JSON object; null and `Other` values become JSON null.
    QJsonObject toJsonObject() const;

    // Same pairs in the same order.
    friend bool operator==(const FieldMap &a, const FieldMap &b)
    {
        return a.m_keys == b.m_keys && a.m_values == b.m_values;
    }

private:
    Keys m_keys;
    QList<FieldValue> m_values;
};

} // namespace tarnwick
