#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// The tag whose items the task and note lists show ("" for none); kept across restarts under
// "state_current_show_tag". Whether the tag still exists is not checked.
class CurrentTagIndexIdNotifier : public SettingNotifier<QString>
{
public:
    CurrentTagIndexIdNotifier()
        : SettingNotifier<QString>(QStringLiteral("state_current_show_tag"), QString())
    {
    }

    void setShowTagIndexId(const QString &tagIndexId) { set(tagIndexId); }
};

inline const Provider<CurrentTagIndexIdNotifier> currentTagIndexIdProvider { [](ProviderContainer &) {
    return std::make_unique<CurrentTagIndexIdNotifier>();
} };

} // namespace tarnwick
