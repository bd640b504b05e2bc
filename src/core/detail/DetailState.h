#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QStringList>

namespace tarnwick {

// The items opened for detail, most recent last; the current one is on top ("" when none).
class CurrentTodoIndexIdNotifier : public Notifier<QString>
{
public:
    CurrentTodoIndexIdNotifier()
        : Notifier<QString>(QString())
    {
    }

    void clear()
    {
        m_history.clear();
        set(QString());
    }
    // Opening an item already in the history cuts the history back to it.
    void setCurrentTodoIndexId(const QString &id)
    {
        const qsizetype at = m_history.indexOf(id);
        if (at >= 0) {
            m_history.resize(at + 1);
        } else {
            m_history.append(id);
        }
        set(id);
    }
    const QStringList &history() const { return m_history; }

private:
    QStringList m_history;
};

inline const Provider<CurrentTodoIndexIdNotifier> currentTodoIndexIdProvider { [](ProviderContainer &) {
    return std::make_unique<CurrentTodoIndexIdNotifier>();
} };
// The stored type number of the item the detail shows (1 task, 2 memo, 3 note).
inline const Provider<Notifier<qint64>> currentDetailTypeProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<qint64>>(1);
} };
// The detail pages' full-screen mode on large windows.
inline const Provider<Notifier<bool>> detailFullScreenModeProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<bool>>(false);
} };

} // namespace tarnwick
