#pragma once

#include "core/shell/Hct.h"

#include <array>

namespace tarnwick {

// Fixed colours of actions, states, importance and quadrants; the same in light and dark.
struct ExtraColors
{
    Argb workday = 0xFFFF4081;
    Argb restDay = 0xFF4CAF50;
    Argb done = 0xFF4CAF50;
    Argb deleteColor = 0xFFBE5851;
    Argb changeType = 0xFF2A874A;
    Argb pin = 0xFFF7A162;
    Argb moveCategory = 0xFF64A2CB;
    Argb importance = 0xFFF67070;
    Argb dateExpired = 0xFFF67070;
    Argb date = 0xFF64A2CB;
    Argb subtask = 0xFF64A2CB;
    Argb idle = 0xFF888888;
    Argb priorityLow = 0xFF888888;
    Argb priorityMedium = 0xFF64A2CB;
    Argb priorityHigh = 0xFFF67070;
    Argb timeHighlight = 0xFF009688;
    Argb abandon = 0xFFB16404;
    Argb archiveAction = 0xFF6E5FAB;
    Argb sort = 0xFF2A874A;
    Argb edit = 0xFF5EB6F4;
    Argb link = 0xFF64A2CB;
    Argb quadrant1 = 0xFFE74C3C;
    Argb quadrant2 = 0xFFF39C12;
    Argb quadrant3 = 0xFF3498DB;
    Argb quadrant4 = 0xFF95A5A6;

    bool operator==(const ExtraColors &) const = default;

    // Every colour moved linearly towards `other`'s at t (0..1), per ARGB channel.
    ExtraColors lerp(const ExtraColors &other, double t) const;
    // Every colour's hue turned towards `primary` (colours equal to it stay).
    ExtraColors harmonized(Argb primary) const;

    static Argb lerpColor(Argb a, Argb b, double t);

private:
    template <typename F> ExtraColors mapWith(const ExtraColors &other, F f) const;
};

// The colour of each toast kind; the same in light and dark.
struct ToastColors
{
    Argb info = 0xFF17A2B8;
    Argb success = 0xFF28A745;
    Argb warning = 0xFFFFC107;
    Argb error = 0xFFDC3545;

    bool operator==(const ToastColors &) const = default;
    ToastColors lerp(const ToastColors &other, double t) const;
};

} // namespace tarnwick
