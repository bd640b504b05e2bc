#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// What the task list shows, stored by number under "state_current_show_what".
enum class TaskPageShowWhat { all = 0, category = 1, tag = 2, time = 3, assignedToMe = 4 };

// The view kind of the task list; starts from the stored number (default: one category). A
// stored number outside 0..4 reads as `category`, the default.
class CurrentShowWhatNotifier : public Notifier<TaskPageShowWhat>
{
public:
    static inline const QString kKey = QStringLiteral("state_current_show_what");

    CurrentShowWhatNotifier();

    void setShowWhat(TaskPageShowWhat value) { set(value); }

    static TaskPageShowWhat fromNumber(qint64 number);
};

inline const Provider<CurrentShowWhatNotifier> currentShowWhatProvider { [](ProviderContainer &) {
    return std::make_unique<CurrentShowWhatNotifier>();
} };

} // namespace tarnwick
