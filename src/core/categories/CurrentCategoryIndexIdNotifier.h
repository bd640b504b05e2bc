#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// The category the task list shows ("" = the inbox); kept across restarts under
// "state_current_show_category". Whether the category still exists is not checked here: a
// missing one shows as the inbox (CurrentCategoryStream).
class CurrentCategoryIndexIdNotifier : public SettingNotifier<QString>
{
public:
    CurrentCategoryIndexIdNotifier()
        : SettingNotifier<QString>(QStringLiteral("state_current_show_category"), QString())
    {
    }

    // Selects the category, stores it, and presets the entry panel's category with it, so a task
    // typed next lands in the category shown.
    void setShowCategoryId(const QString &categoryIndexId);
};

inline const Provider<CurrentCategoryIndexIdNotifier> currentCategoryIndexIdProvider {
    [](ProviderContainer &) { return std::make_unique<CurrentCategoryIndexIdNotifier>(); }
};

} // namespace tarnwick
