#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// What the task list shows: 0 all, 1 one category.
inline const Provider<SettingNotifier<qint64>> currentShowWhatProvider { [](ProviderContainer &) {
    return std::make_unique<SettingNotifier<qint64>>(QStringLiteral("state_current_show_what"), 0);
} };
// The category the task list shows ("" = the inbox, or none while showing all).
inline const Provider<SettingNotifier<QString>> currentCategoryIndexIdProvider { [](ProviderContainer &) {
    return std::make_unique<SettingNotifier<QString>>(
        QStringLiteral("state_current_show_category"), QString());
} };

} // namespace tarnwick
