#pragma once

#include <QString>

namespace tarnwick {

// Where the pending entry's date and time came from; decides which later writer may replace
// them. Never stored.
enum class TimeSource {
    // Nobody set them, or they were cleared.
    none,
    // Chosen by hand: recognition in the title may no longer replace them.
    manual,
    // Recognised in the title: a page's preset may no longer replace them.
    naturalLanguage,
    // Preset by the page that opened the entry panel.
    preselected,
};

// "TimeSource." followed by the value's name.
QString timeSourceText(TimeSource source);

} // namespace tarnwick
