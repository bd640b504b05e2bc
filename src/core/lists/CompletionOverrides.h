#pragma once

#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

namespace tarnwick {

class CoreDataOperations;

// The completions a list has started and not yet seen finish, with the state each row shows
// meanwhile, so a ticked row is drawn ticked at once and stays so while other deliveries come.
class CompletionOverrides
{
public:
    bool contains(const QString &todoIndexId) const { return m_states.contains(todoIndexId); }
    // Gives the rows the state they are being changed to.
    void apply(QList<TodoWithCategory> &rows) const;
    void apply(Todo &todo) const;

    // Completes an open item or reopens a completed one. `shown` is called once the new state
    // is recorded (the list shows it), `ended` when the call has ended, also after a failure, as
    // long as `owner` lives (a refused or failed change then shows the stored row again); the
    // failure is passed on.
    QCoro::Task<void> run(QPointer<QObject> owner, CoreDataOperations &operations, TodoWithCategory item,
        std::function<void()> shown, std::function<void()> ended);

private:
    QHash<QString, bool> m_states;
};

} // namespace tarnwick
