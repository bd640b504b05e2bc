/*
 * Changes the bound task in memory first and in the store second, where the constructor reads it
 * back.
 */
#include "core/focus/CurrentFocusTodoNotifier.h"

namespace tarnwick {

QCoro::Task<void> CurrentFocusTodoNotifier::setTodoIndexId(QString todoIndexId)
{
    set(todoIndexId);
    if (todoIndexId.isEmpty()) {
        co_await SpUtil::remove(kKey);
    } else {
        co_await SpUtil::putString(kKey, todoIndexId);
    }
}

} // namespace tarnwick
