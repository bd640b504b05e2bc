/*
 * Derives a whole theme from the hue of one seed colour. Six tonal palettes are built first, then
 * each role takes one tone of a palette, chosen by theme. The seed's own chroma and tone are not
 * used.
 */
#include "core/shell/ColorScheme.h"

namespace tarnwick {

ColorScheme ColorScheme::fromSeed(Argb seed, bool dark)
{
    const Hct source = Hct::fromArgb(seed);
    const double h = source.hue();
    // The tertiary palette lies 60 degrees further round the hue circle. The error palette has a
    // fixed hue and chroma, so errors look the same whatever the seed.
    const TonalPalette p(h, 36), s(h, 16), t(h + 60, 24), n(h, 6), nv(h, 8), e(25, 84);
    // Light tone first, dark tone second.
    const auto pick = [dark](const TonalPalette &palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };
    ColorScheme c;
    c.dark = dark;
    // In light, primary has tone 40 and the content on it tone 100; in dark they are 80 and 20, so
    // both themes keep 60 tones between them.
    c.primary = pick(p, 40, 80);
    c.onPrimary = pick(p, 100, 20);
    c.primaryContainer = pick(p, 90, 30);
    c.onPrimaryContainer = pick(p, 10, 90);
    c.secondary = pick(s, 40, 80);
    c.onSecondary = pick(s, 100, 20);
    c.secondaryContainer = pick(s, 90, 30);
    c.onSecondaryContainer = pick(s, 10, 90);
    c.tertiary = pick(t, 40, 80);
    c.onTertiary = pick(t, 100, 20);
    c.tertiaryContainer = pick(t, 90, 30);
    c.onTertiaryContainer = pick(t, 10, 90);
    c.error = pick(e, 40, 80);
    c.onError = pick(e, 100, 20);
    c.errorContainer = pick(e, 90, 30);
    c.onErrorContainer = pick(e, 10, 90);
    c.background = pick(n, 98, 6);
    c.onBackground = pick(n, 10, 90);
    c.surface = pick(n, 98, 6);
    c.onSurface = pick(n, 10, 90);
    c.surfaceVariant = pick(nv, 90, 30);
    c.onSurfaceVariant = pick(nv, 30, 80);
    c.surfaceContainerLowest = pick(n, 100, 4);
    c.surfaceContainerLow = pick(n, 96, 10);
    c.surfaceContainer = pick(n, 94, 12);
    c.surfaceContainerHigh = pick(n, 92, 17);
    c.surfaceContainerHighest = pick(n, 90, 22);
    c.outline = pick(nv, 50, 60);
    c.outlineVariant = pick(nv, 80, 30);
    c.inverseSurface = pick(n, 20, 90);
    c.onInverseSurface = pick(n, 95, 20);
    c.inversePrimary = pick(p, 80, 40);
    // Copied from the role above, so primary must be set before it.
    c.surfaceTint = c.primary;
    c.shadow = 0xFF000000;
    c.scrim = 0xFF000000;
    return c;
}

} // namespace tarnwick
