#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/sync/UnsyncedChangesNotifier.h"

namespace tarnwick {

// The number of sync runs in progress.
inline const Provider<Notifier<int>> syncProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<int>>(0);
} };
// Set while a sync the user asked for is shown as running.
inline const Provider<Notifier<bool>> userSyncProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<bool>>(false);
} };
// Whether the signed-in user has changes not yet uploaded (false while not known); asks the
// pending-mutation store once a second while anyone watches it.
inline const Provider<Notifier<bool>> hasUnsyncedChangesProvider { [](ProviderContainer &) {
    return std::make_unique<UnsyncedChangesNotifier>();
} };

} // namespace tarnwick
