#pragma once

#include "core/shell/Hct.h"

namespace tarnwick {

// The colour roles of one theme, generated from a seed colour (tonal-spot scheme).
struct ColorScheme
{
    bool dark = false;
    Argb primary, onPrimary, primaryContainer, onPrimaryContainer;
    Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    Argb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    Argb error, onError, errorContainer, onErrorContainer;
    Argb background, onBackground;
    Argb surface, onSurface, surfaceVariant, onSurfaceVariant;
    Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    Argb outline, outlineVariant;
    Argb inverseSurface, onInverseSurface, inversePrimary;
    Argb surfaceTint, shadow, scrim;

    // The generated scheme of `seed` for light or dark.
    static ColorScheme fromSeed(Argb seed, bool dark);
};

} // namespace tarnwick
