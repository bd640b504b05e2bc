#pragma once

#include "core/shell/LaunchIntentService.h"

namespace tarnwick {

// Turns launch intents into navigation: back to the main page, then open a task's detail,
// show a category, the schedule at a date, the entry panel or the card settings.
class LaunchIntentHandler
{
public:
    // What the root view registers: defers the work to after the next frame.
    static void handle(const LaunchIntent &intent);
    // The work itself (after that frame).
    static void perform(const LaunchIntent &intent);
};

} // namespace tarnwick
