#pragma once

#include "core/base/SpUtil.h"

#include <QObject>

#include <functional>
#include <utility>

namespace tarnwick {

// The signal half of a notifier, so that views can connect without knowing the value type.
class NotifierBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The value was replaced by a different one.
    void changed();
};

// One immutable value that views watch. `set` replaces it and emits `changed` only when the
// new value differs. A persisting notifier also hands every new value to its `persist`
// function in the same call (normally a write to the settings store, which later reads see at
// once).
template <typename T> class Notifier : public NotifierBase
{
public:
    using Persist = std::function<void(const T &)>;

    explicit Notifier(T initial = T {}, Persist persist = {})
        : m_value(std::move(initial))
        , m_persist(std::move(persist))
    {
    }

    const T &value() const { return m_value; }

    // Returns whether the value changed.
    bool set(T value)
    {
        if (value == m_value) {
            return false;
        }
        m_value = std::move(value);
        if (m_persist) {
            m_persist(m_value);
        }
        Q_EMIT changed();
        return true;
    }

    // Replaces the value with `f(current)`.
    template <typename F> bool update(F &&f) { return set(std::forward<F>(f)(std::as_const(m_value))); }

private:
    T m_value;
    Persist m_persist;
};

// A notifier of one scalar setting: its first value is read from the settings store (or the
// default), and every change is written back under the same key.
template <typename T> class SettingNotifier : public Notifier<T>
{
public:
    SettingNotifier(QString key, T defaultValue)
        : Notifier<T>(
            SpUtil::getData<T>(key, defaultValue), [key](const T &v) { SpUtil::saveData<T>(key, v); })
        , m_key(std::move(key))
    {
    }
    const QString &key() const { return m_key; }

private:
    QString m_key;
};

} // namespace tarnwick
