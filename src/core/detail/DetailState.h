#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"

namespace tarnwick {

// The detail pages' full-screen mode on large windows.
inline const Provider<Notifier<bool>> detailFullScreenModeProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<bool>>(false);
} };

} // namespace tarnwick
