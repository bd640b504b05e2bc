/*
 * Restores the view kind from its stored number and gives the base a callback that writes a value
 * back as its number.
 */
#include "core/categories/CurrentShowWhatNotifier.h"

namespace tarnwick {

CurrentShowWhatNotifier::CurrentShowWhatNotifier()
    : Notifier<TaskPageShowWhat>(fromNumber(SpUtil::getInt(kKey, 1)),
        [](const TaskPageShowWhat &value) { SpUtil::putInt(kKey, static_cast<qint64>(value)); })
{
}

TaskPageShowWhat CurrentShowWhatNotifier::fromNumber(qint64 number)
{
    // The bounds must follow the enum: 4 gives assignedToMe, 5 or -1 gives category.
    if (number < 0 || number > 4) {
        return TaskPageShowWhat::category;
    }
    return static_cast<TaskPageShowWhat>(number);
}

} // namespace tarnwick
