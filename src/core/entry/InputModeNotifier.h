#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/model/CoreDataType.h"

namespace tarnwick {

// The record kind the entry panel creates (a CoreDataType number: 1 task, 2 memo, 3 note), kept
// across restarts under "state_input_mode_index". A stored number that is no kind (a damaged or
// foreign settings file) starts as a task: the panel must never show one kind and save another.
class InputModeNotifier : public SettingNotifier<qint64>
{
public:
    InputModeNotifier()
        : SettingNotifier<qint64>(QStringLiteral("state_input_mode_index"), 1)
    {
        if (value() < 1 || value() > 3) {
            set(1);
        }
    }

    void changeMode(CoreDataType type) { set(static_cast<qint64>(type)); }
};

inline const Provider<InputModeNotifier> inputModeProvider { [](ProviderContainer &) {
    return std::make_unique<InputModeNotifier>();
} };

} // namespace tarnwick
