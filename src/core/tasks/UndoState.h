#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// True while tasks completed a moment ago can be reopened (the workspace's undo button).
inline const Provider<Notifier<bool>> undoProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<bool>>(false);
} };

} // namespace tarnwick
