#pragma once

namespace tarnwick {

// Connects the shell's calls into the task services (the start-up top-up of repeat dates and the
// task change stream). Called once at start-up, before the shell's initialisation.
class TaskServiceHooks
{
public:
    static void install();
};

} // namespace tarnwick
