#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// Whether the side pane of the task workspace is wanted.
inline const Provider<SettingNotifier<bool>> showSliderProvider { [](ProviderContainer &) {
    return std::make_unique<SettingNotifier<bool>>(QStringLiteral("state_show_slider"), true);
} };
// The list pane's tab: 0 tasks, 1 memos, 2 notes.
inline const Provider<SettingNotifier<qint64>> listTabIndexProvider { [](ProviderContainer &) {
    return std::make_unique<SettingNotifier<qint64>>(QStringLiteral("state_list_tab_index"), 0);
} };

} // namespace tarnwick
