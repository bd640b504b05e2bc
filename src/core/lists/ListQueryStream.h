#pragma once

#include "core/base/Notifier.h"
#include "core/categories/StreamState.h"
#include "core/tasks/CoreDataQueryService.h"

#include <functional>
#include <memory>

namespace tarnwick {

// A live list over one task query that is rebuilt from scratch (new query, old subscription
// cancelled, loading until the first delivery) whenever the inputs it was told to follow
// change in a way its `key` sees; changes that leave the key alone keep the query running.
// Every delivery of rows becomes the value through the build's `shape`.
//
// A failed run shows as the error; the query keeps listening, so the next change of its tables
// runs it again and a row that once would not decode does not leave the list blank until the
// next rebuild.
template <typename T> class ListQueryStream : public StreamState<T>
{
public:
    using Rows = QList<TodoWithCategory>;
    struct Build
    {
        CoreDataQueryDTO query;
        // Gets the delivered rows to keep: a shape may move rows into what it makes.
        std::function<T(Rows &&)> shape;
    };
    using Key = std::function<QString()>;
    using Maker = std::function<Build()>;

    ListQueryStream(CoreDataQueryService &service, Key key, Maker maker)
        : m_service(service)
        , m_key(std::move(key))
        , m_maker(std::move(maker))
    {
        restart();
    }

    // Rebuilds when `sender` emits `signal` and the key has changed.
    template <typename Sender, typename Signal> void follow(const Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, this, [this] {
            if (m_key() != m_current) {
                restart();
            }
        });
    }
    void follow(const NotifierBase *notifier) { follow(notifier, &NotifierBase::changed); }

    // How often the query was made (tests, diagnostics).
    int builds() const { return m_builds; }

private:
    void restart()
    {
        m_current = m_key();
        this->setLoading();
        // The old query goes first, and its connections with it: no late result of it arrives.
        m_query.reset();
        Build build = m_maker();
        m_shape = std::move(build.shape);
        m_query = m_service.watchTodoWithCategoryList(std::move(build.query));
        ++m_builds;
        m_query->listenTaking(
            this, [this](Rows &&rows) { this->setValue(m_shape(std::move(rows))); },
            [this](const QString &error) { this->setError(error); });
    }

    CoreDataQueryService &m_service;
    Key m_key;
    Maker m_maker;
    QString m_current;
    std::function<T(Rows &&)> m_shape;
    std::unique_ptr<LiveQuery<Rows>> m_query;
    int m_builds = 0;
};

} // namespace tarnwick
