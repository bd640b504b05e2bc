#pragma once

namespace tarnwick {

// How the conflict dialog shows one differing field.
enum class SyncConflictFieldDisplayStyle {
    changedOnly, // both values side by side, long lists and texts shortened
    fullValue, // both values side by side in full
    splitTextDiff, // both texts side by side, the characters only one side has highlighted
    unifiedLineDiff, // one block of the differing lines, local "+", server "-"
};

} // namespace tarnwick
