#pragma once

namespace tarnwick {

// Connects the shell to the services of the other areas (sample data, the start-up top-up of
// repeat dates, the task change stream) and the database layer to the shell's card refresh.
// The layers below the shell never include it; this is the one place that wires them. Called
// once at start-up, before the shell's initialisation.
void installServiceHooks();

} // namespace tarnwick
