#pragma once

#include "core/base/Notifier.h"
#include "core/db/LiveQuery.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// The signal half of a stream value, so that views connect without knowing the value type.
class StreamStateBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A run failed; the text of the last failure (empty after a value arrived).
    const QString &error() const { return m_error; }

Q_SIGNALS:
    // The value, the error or the loading state changed.
    void changed();

protected:
    QString m_error;
};

// The latest value of an asynchronous source: loading (no value, no error), a value, or an
// error (the previous value is dropped, as a view shows either).
template <typename T> class StreamState : public StreamStateBase
{
public:
    // None while loading or after an error.
    const std::optional<T> &value() const { return m_value; }
    bool isLoading() const { return !m_value && m_error.isEmpty(); }

protected:
    void setValue(T value)
    {
        m_value = std::move(value);
        m_error.clear();
        Q_EMIT changed();
    }
    void setError(const QString &error)
    {
        m_value.reset();
        m_error = error;
        Q_EMIT changed();
    }
    void setLoading()
    {
        m_value.reset();
        m_error.clear();
        Q_EMIT changed();
    }

private:
    std::optional<T> m_value;
};

// A stream over a live query that is made afresh whenever its inputs change: `key` names the
// inputs the query depends on (the user id, a selected id), and only a change of the key
// restarts the query, so other changes of the watched notifiers leave it running. A failed run
// shows as the error; the next change event runs the query again.
template <typename T> class LiveQueryStream : public StreamState<T>
{
public:
    using Key = std::function<QString()>;
    using Factory = std::function<std::unique_ptr<LiveQuery<T>>()>;

    LiveQueryStream(QList<NotifierBase *> inputs, Key key, Factory factory)
        : m_key(std::move(key))
        , m_factory(std::move(factory))
    {
        for (NotifierBase *input : inputs) {
            QObject::connect(input, &NotifierBase::changed, this, [this] {
                if (m_key() != m_current) {
                    restart();
                }
            });
        }
        restart();
    }

private:
    void restart()
    {
        m_current = m_key();
        this->setLoading();
        // The old query goes first, and its connections with it: no late result of it arrives.
        m_query.reset();
        m_query = m_factory();
        m_query->listen(
            this, [this](const T &value) { this->setValue(value); },
            [this](const QString &error) { this->setError(error); });
    }

    Key m_key;
    Factory m_factory;
    QString m_current;
    std::unique_ptr<LiveQuery<T>> m_query;
};

// A stream that follows another through a pure function: a value becomes f(value); loading and
// errors pass through unchanged.
template <typename S, typename T> class MappedStream : public StreamState<T>
{
public:
    MappedStream(StreamState<S> &source, std::function<T(const S &)> map)
        : m_source(&source)
        , m_map(std::move(map))
    {
        QObject::connect(&source, &StreamStateBase::changed, this, [this] { follow(); });
        follow();
    }

private:
    void follow()
    {
        if (m_source->value()) {
            this->setValue(m_map(*m_source->value()));
        } else if (!m_source->error().isEmpty()) {
            this->setError(m_source->error());
        } else {
            this->setLoading();
        }
    }

    StreamState<S> *m_source;
    std::function<T(const S &)> m_map;
};

} // namespace tarnwick
