#pragma once

#include "core/base/ProviderContainer.h"
#include "core/conflicts/TodoHistoryListResponse.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace tarnwick {

// The loaded history of one item while something shows it: loading, then data or error.
class TodoHistoryListEntry : public QObject
{
    Q_OBJECT
public:
    enum class State { loading, data, error };

    State state() const { return m_state; }
    const TodoHistoryListResponse &data() const { return m_data; }
    const QString &errorText() const { return m_errorText; }

Q_SIGNALS:
    void changed();

private:
    friend class TodoHistoryListProvider;
    State m_state = State::loading;
    TodoHistoryListResponse m_data;
    QString m_errorText;
};

// The histories being shown, one entry per item id. An entry loads when its first watcher comes,
// is shared by every view of the same item (one request), and is dropped with its last watcher,
// so the next opening asks the server again.
class TodoHistoryListProvider
{
public:
    std::shared_ptr<TodoHistoryListEntry> watch(const QString &todoIndexId);

private:
    QHash<QString, std::weak_ptr<TodoHistoryListEntry>> m_entries;
};

inline const Provider<TodoHistoryListProvider> todoHistoryListProvider { [](ProviderContainer &) {
    return std::make_unique<TodoHistoryListProvider>();
} };

} // namespace tarnwick
