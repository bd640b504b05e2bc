#include "core/shell/PaintColors.h"

#include "core/shell/ExtraColors.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {
double relativeLuminance(Argb c)
{
    return Hct::yFromLstar(Hct::lstarFromArgb(c)) / 100.0;
}

double minContrast(Argb c, const std::vector<Argb> &backgrounds)
{
    double least = 21.0;
    for (Argb b : backgrounds) {
        least = std::min(least, PaintColors::contrast(c, b));
    }
    return least;
}
} // namespace

double PaintColors::contrast(Argb a, Argb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Argb PaintColors::toneWithContrast(
    double hue, double chroma, double preferredTone, const std::vector<Argb> &backgrounds, double ratio)
{
    return toneWithContrast(
        hue, chroma, preferredTone, [&backgrounds](Argb) { return backgrounds; }, ratio);
}

Argb PaintColors::toneWithContrast(double hue, double chroma, double preferredTone,
    const std::function<std::vector<Argb>(Argb)> &backgroundsFor, double ratio)
{
    // Half-tone steps outwards from the preferred tone, both ways; black or white always ends
    // the search for the surfaces a theme has.
    const double start = std::clamp(std::round(preferredTone * 2.0) / 2.0, 0.0, 100.0);
    for (double step = 0; step <= 100.0; step += 0.5) {
        for (double tone : {start - step, start + step}) {
            if (tone < 0.0 || tone > 100.0) {
                continue;
            }
            const Argb c = Hct::from(hue, chroma, tone).toArgb();
            if (minContrast(c, backgroundsFor(c)) >= ratio) {
                return c;
            }
        }
    }
    return Hct::lstarFromArgb(backgroundsFor(0xFF000000u).front()) > 50 ? 0xFF000000u : 0xFFFFFFFFu;
}

std::vector<Argb> PaintColors::surfacesOf(const ColorScheme &s)
{
    return {s.background, s.surface, s.surfaceContainerLow, s.surfaceContainer, s.surfaceContainerHigh,
        s.surfaceVariant};
}

std::vector<Argb> PaintColors::accentSurfacesOf(const ColorScheme &s, Argb ink)
{
    // How much of the seed, then of the ink, lies over a surface: none; a hovered or selected
    // row or an active button; a chip's pill or a pressed text button; a chip on a selected row.
    static constexpr std::pair<double, double> kTints[]
        = { { 0, 0 }, { kAccentTint / 2, 0 }, { kAccentTint, 0 }, { 0, kAccentTint / 2 }, { 0, kAccentTint },
              { kAccentTint / 2, kAccentTint / 2 } };
    std::vector<Argb> out;
    for (Argb surface : surfacesOf(s)) {
        for (const auto &[seedTint, inkTint] : kTints) {
            const Argb tinted = ExtraColors::lerpColor(surface, s.primary | 0xFF000000u, seedTint);
            out.push_back(ExtraColors::lerpColor(tinted, ink | 0xFF000000u, inkTint));
        }
    }
    return out;
}

PaintColors PaintColors::of(const ColorScheme &s)
{
    const std::vector<Argb> surfaces = surfacesOf(s);
    const auto keep = [&surfaces](Argb preferred, double ratio) {
        const Hct h = Hct::fromArgb(preferred);
        return toneWithContrast(h.hue(), h.chroma(), h.tone(), surfaces, ratio);
    };
    const Hct seed = Hct::fromArgb(s.primary);
    const Hct neutral = Hct::fromArgb(s.onSurfaceVariant);
    const bool dark = s.dark;
    PaintColors p;
    p.text = keep(s.onSurface, kTextContrast);
    p.textVariant = keep(s.onSurfaceVariant, kTextContrast);
    // As light as readable text may be on the lightest surface (as dark, in dark mode), also on a
    // hovered or selected row, which is tinted with the theme colour.
    std::vector<Argb> rowSurfaces = surfaces;
    for (Argb surface : surfaces) {
        for (double tint : { kAccentTint / 4, kAccentTint / 2 }) {
            rowSurfaces.push_back(ExtraColors::lerpColor(surface, s.primary | 0xFF000000u, tint));
        }
    }
    p.hint = toneWithContrast(neutral.hue(), neutral.chroma(), 50, rowSurfaces, kTextContrast);
    // The seed's own tone where it reads well; otherwise the nearest tone of its hue that does, on
    // the plain surfaces and on those tinted with the theme colour (chips, selected rows).
    const auto accentSurfaces = [&s](Argb ink) { return accentSurfacesOf(s, ink); };
    p.accentText = toneWithContrast(seed.hue(), seed.chroma(), seed.tone(), accentSurfaces, kTextContrast);
    p.accentIcon = toneWithContrast(seed.hue(), seed.chroma(), seed.tone(), accentSurfaces, kIconContrast);
    p.errorText = keep(s.error, kTextContrast);
    p.diffOldText = keep(s.error, kTextContrast);
    p.diffNewText = keep(0xFF2E7D32, kTextContrast); // a green beside the scheme's red
    p.icon = keep(s.onSurfaceVariant, kIconContrast);
    // The current page's icon stands out as text would, so that even a pale or dark seed keeps
    // it apart from the other pages' icons.
    p.iconSelected = toneWithContrast(seed.hue(), seed.chroma(), seed.tone(), surfaces, kTextContrast);
    // Quieter, yet still an icon one can see on the page and rail surfaces it sits on.
    p.iconUnselected = toneWithContrast(neutral.hue(), neutral.chroma(), dark ? 45 : 62,
        { s.background, s.surface, s.surfaceContainerLow }, kIconContrast);
    return p;
}

} // namespace tarnwick
