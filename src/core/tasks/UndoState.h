#pragma once

#include "core/base/ProviderContainer.h"
#include "core/tasks/UndoNotifier.h"

#include <memory>

namespace tarnwick {

// The workspace's undo button state; created when the workspace first watches it, and from then
// on collecting completions for the life of the process.
inline const Provider<UndoNotifier> undoProvider { [](ProviderContainer &) {
    return std::make_unique<UndoNotifier>();
} };

} // namespace tarnwick
