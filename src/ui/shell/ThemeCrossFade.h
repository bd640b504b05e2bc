#pragma once

namespace tarnwick {

// Softens a theme change: a picture of every visible window as it looks now is laid over it and
// faded out over 200 ms (linear) while the new theme is already painted underneath.
class ThemeCrossFade
{
public:
    static constexpr int kDurationMs = 200;
    // Call right before the new theme is applied.
    static void coverVisibleWindows();
};

} // namespace tarnwick
