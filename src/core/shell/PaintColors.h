#pragma once

#include "core/shell/ColorScheme.h"

#include <functional>
#include <vector>

namespace tarnwick {

// The colours the views put on top of surfaces. A seed may be pale or dark (the scheme's primary
// is the seed itself), so these are tones of the theme's own palettes chosen to stand out from
// every surface they are painted on: text at least 4.5:1, icons at least 3:1.
struct PaintColors
{
    static constexpr double kTextContrast = 4.5;
    static constexpr double kIconContrast = 3.0;
    // The most of the theme colour a surface under accent text or icons is tinted with: a
    // selected row (10 %) with a chip's pill (10 % of the chip's own colour) on it, an active
    // toolbar button (15 %), a pressed text button (16 % of its own colour).
    static constexpr double kAccentTint = 0.2;

    Argb text = 0;           // titles and body text
    Argb textVariant = 0;    // secondary text: subtitles, captions, "取消"
    Argb hint = 0;           // placeholders and muted lines
    // Text in the theme colour: dialog actions, section titles, chips, links, today, festivals.
    // The seed itself is for fills; it may be as pale or as dark as the surface.
    Argb accentText = 0;
    // Icons and marks in the theme colour: checks, spinners, the send button, menu icons.
    Argb accentIcon = 0;
    Argb errorText = 0;      // destructive actions
    // The red and the green of the difference views: the older and the newer text of a task's
    // history; in the conflict dialog the text only one side has (red this device's, green the
    // server's) and its "-" and "+" lines.
    Argb diffOldText = 0;
    Argb diffNewText = 0;
    Argb icon = 0;           // icons in their normal state
    Argb iconSelected = 0;   // the current page's icon (as strong as text)
    Argb iconUnselected = 0; // the other pages' icons, idle indicators (on page and rail surfaces)

    // The roles of a finished scheme (its primary, background and surface already fixed).
    static PaintColors of(const ColorScheme &scheme);
    // The surfaces the roles are painted on: page and rail backgrounds, cards, dialogs, pop-ups
    // and input boxes.
    static std::vector<Argb> surfacesOf(const ColorScheme &scheme);
    // The surfaces accent text or icons in `ink` are painted on: those of `surfacesOf`, plain and
    // tinted (up to kAccentTint) with the theme colour, with `ink` itself, or with both.
    static std::vector<Argb> accentSurfacesOf(const ColorScheme &scheme, Argb ink);
    // The contrast ratio of two opaque colours (1 to 21).
    static double contrast(Argb a, Argb b);
    // The tone of `hue` and `chroma` nearest `preferredTone` that reaches `ratio` against every
    // colour of `backgrounds`.
    static Argb toneWithContrast(double hue, double chroma, double preferredTone,
        const std::vector<Argb> &backgrounds, double ratio);
    // The same where the backgrounds depend on the colour tried (a tint of the colour itself).
    static Argb toneWithContrast(double hue, double chroma, double preferredTone,
        const std::function<std::vector<Argb>(Argb)> &backgroundsFor, double ratio);
};

} // namespace tarnwick
