#pragma once

namespace tarnwick {

// Names the application so that QStandardPaths gives its own folders:
// settings under ~/.config/tarnwick, data under ~/.local/share/tarnwick.
// Call right after the application object is created.
void applyApplicationIdentity();

} // namespace tarnwick
