/*
 * Implements an ordered map as two parallel lists, where index i of one belongs to index i of the
 * other. Lookups are linear scans over key bytes, and each change touches both lists at the same
 * index to keep them aligned. Scans are bounded by the number of values, so in a map built from
 * keys alone a key is found only once its value has been appended.
 */
#include "core/model/FieldMap.h"

#include <cstring>

namespace tarnwick {

namespace {

bool sameKey(const QByteArray &stored, const char *data, qsizetype size)
{
    // The length test comes first, so memcmp reads no further than either key and a prefix does
    // not match.
    return stored.size() == size && std::memcmp(stored.constData(), data, size_t(size)) == 0;
}

} // namespace

FieldMap::FieldMap(Keys keys, QList<FieldValue> values) : m_keys(std::move(keys)), m_values(std::move(values))
{
    Q_ASSERT(m_keys.size() == m_values.size());
}

FieldMap::FieldMap(Keys keys) : m_keys(std::move(keys))
{
    m_values.reserve(m_keys.size());
}

const FieldValue *FieldMap::find(QByteArrayView key) const
{
    const qsizetype n = size();
    for (qsizetype i = 0; i < n; ++i) {
        if (sameKey(m_keys.at(i), key.data(), key.size()))
            return &m_values.at(i);
    }
    // A hit points into the value list, so the pointer must not be kept across a change to the
    // map.
    return nullptr;
}

FieldValue FieldMap::value(QByteArrayView key) const
{
    const FieldValue *found = find(key);
    return found ? *found : FieldValue();
}

void FieldMap::insert(QByteArrayView key, FieldValue value)
{
    const qsizetype n = size();
    for (qsizetype i = 0; i < n; ++i) {
        if (sameKey(m_keys.at(i), key.data(), key.size())) {
            // Replacing touches only the values; the key list stays shared with other maps.
            // Appending a new key detaches it.
            m_values[i] = std::move(value);
            return;
        }
    }
    m_keys.append(key.toByteArray());
    m_values.append(std::move(value));
}

bool FieldMap::remove(QByteArrayView key)
{
    const qsizetype n = size();
    for (qsizetype i = 0; i < n; ++i) {
        if (sameKey(m_keys.at(i), key.data(), key.size())) {
            m_keys.removeAt(i);
            m_values.removeAt(i);
            return true;
        }
    }
    return false;
}

const FieldValue *FieldMap::findFrom(QLatin1StringView key, qsizetype &cursor) const
{
    const qsizetype n = size();
    // A hit on the last key leaves the cursor at n, which restarts here at 0. With keys a, b, c
    // and cursor 1, asking for a compares b, c, then a, and sets the cursor to 1. A miss costs n
    // comparisons and leaves the cursor alone.
    qsizetype i = (cursor >= 0 && cursor < n) ? cursor : 0;
    for (qsizetype step = 0; step < n; ++step) {
        if (sameKey(m_keys.at(i), key.data(), key.size())) {
            cursor = i + 1;
            return &m_values.at(i);
        }
        if (++i == n)
            i = 0;
    }
    return nullptr;
}

FieldMap FieldMap::fromJsonObject(const QJsonObject &object)
{
    Keys keys;
    QList<FieldValue> values;
    keys.reserve(object.size());
    values.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.append(it.key().toUtf8());
        values.append(FieldValue::fromJson(it.value()));
    }
    return FieldMap(std::move(keys), std::move(values));
}

QJsonObject FieldMap::toJsonObject() const
{
    QJsonObject object;
    const qsizetype n = size();
    for (qsizetype i = 0; i < n; ++i)
        object.insert(QString::fromUtf8(m_keys.at(i)), m_values.at(i).toJson());
    return object;
}

} // namespace tarnwick
