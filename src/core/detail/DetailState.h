#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"

namespace tarnwick {

// The detail pages' full-screen mode on large windows. It ends when the last open item closes:
// the mode leaves out the side rail and the page beside the detail, and with nothing open it
// would leave the user without the rail, the side panel or a way to switch it off.
inline const Provider<Notifier<bool>> detailFullScreenModeProvider { [](ProviderContainer &c) {
    auto mode = std::make_unique<Notifier<bool>>(false);
    CurrentTodoIndexIdProvider &open = c.read(currentTodoIndexIdProvider);
    Notifier<bool> *flag = mode.get();
    QObject::connect(&open, &NotifierBase::changed, flag, [flag, &open] {
        if (open.value().isEmpty()) {
            flag->set(false);
        }
    });
    return mode;
} };

} // namespace tarnwick
