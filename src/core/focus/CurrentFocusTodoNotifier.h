#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// The task the focus timer is bound to (its text id), or the empty text. Kept across restarts
// and sign-out; stopping or recording a period leaves it as it is.
class CurrentFocusTodoNotifier : public Notifier<QString>
{
public:
    static inline const QString kKey = QStringLiteral("tomato_current_todo_index_id");

    CurrentFocusTodoNotifier()
        : Notifier<QString>(SpUtil::getString(kKey, QString()))
    {
    }

    // Binds the task at once; completes when the binding is stored (an empty id removes the key).
    QCoro::Task<void> setTodoIndexId(QString todoIndexId);
};

inline const Provider<CurrentFocusTodoNotifier> currentFocusTodoIndexIdProvider { [](ProviderContainer &) {
    return std::make_unique<CurrentFocusTodoNotifier>();
} };

} // namespace tarnwick
