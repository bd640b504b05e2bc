#pragma once

#include "core/shell/ColorScheme.h"

namespace tarnwick {

// Colours for the few places that paint on a surface of their own (black, a day mark, a badge, a
// tooltip) or fade their ink, each chosen to read there: text at 4.5:1, faded text and icons at
// 3:1 (PaintColors' limits).
struct ReadableColors
{
    // How far the today mark stands from the selected day's fill.
    static constexpr double kTodayApart = 2.0;

    // Text and icons in the theme colour on a surface that is always black (the immersive focus
    // page): the seed where it reads, dimmed to 60 % in dark mode as far as it still reads.
    Argb accentOnBlack = 0;
    // The today mark of the date pickers: a fill a glance tells from the selected day's (the
    // seed), with `onToday` for the text on it.
    Argb today = 0;
    Argb onToday = 0;
    // The holiday and adjusted-workday badges: the fixed colours, darkened where white text would
    // not read on them.
    Argb restBadge = 0;
    Argb workBadge = 0;
    // Tooltips: the usual dark box with light text in light mode, a raised dark box in dark mode.
    Argb toolTip = 0;
    Argb onToolTip = 0;

    // The colours of a finished scheme (its primary the seed); kept per scheme, as the views ask
    // on every paint.
    static const ReadableColors &of(const ColorScheme &scheme);

    // `ink` laid over the opaque `background` at `opacity` (a faded look), opaque, yet never
    // below `minRatio` against the background: where the blend would read less, it moves back
    // towards the ink until it reads. An ink that itself reads less (a user's pale colour) is
    // shown at full strength, never paler.
    static Argb fadedOver(Argb ink, double opacity, Argb background, double minRatio);

private:
    static ReadableColors compute(const ColorScheme &scheme);
};

} // namespace tarnwick
