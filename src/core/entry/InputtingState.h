#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// The parent task of the pending entry ("" = none).
inline const Provider<Notifier<QString>> inputtingParentIndexIdProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<QString>>(QString());
} };

} // namespace tarnwick
