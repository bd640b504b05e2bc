#include "core/shell/ReadableColors.h"

#include "core/shell/ExtraColors.h"
#include "core/shell/PaintColors.h"

#include <QMutex>

#include <algorithm>
#include <map>
#include <utility>

namespace tarnwick {

namespace {
// How much more than the limit a faded ink that had to be brought back aims for.
constexpr double kStrokeRoom = 1.2;
} // namespace

const ReadableColors &ReadableColors::of(const ColorScheme &scheme)
{
    // A theme has two schemes (light and dark) per seed; a search of tones per paint would be slow.
    static QMutex lock;
    static std::map<std::pair<Argb, bool>, ReadableColors> known;
    QMutexLocker hold(&lock);
    const auto key = std::make_pair(scheme.primary, scheme.dark);
    auto it = known.find(key);
    if (it == known.end()) {
        it = known.emplace(key, compute(scheme)).first;
    }
    return it->second;
}

ReadableColors ReadableColors::compute(const ColorScheme &s)
{
    constexpr double kText = PaintColors::kTextContrast;
    const bool dark = s.dark;
    const Hct seed = Hct::fromArgb(s.primary);
    ReadableColors r;
    const Hct onBlack = Hct::fromArgb(
        dark ? ExtraColors::lerpColor(0xFF000000u, s.primary | 0xFF000000u, 0.6) : (s.primary | 0xFF000000u));
    r.accentOnBlack
        = PaintColors::toneWithContrast(seed.hue(), seed.chroma(), onBlack.tone(), { 0xFF000000u }, kText);
    const double chroma = std::min(seed.chroma(), 36.0);
    r.today = PaintColors::toneWithContrast(seed.hue(), chroma, dark ? 30 : 90, { s.primary | 0xFF000000u }, kTodayApart);
    r.onToday = PaintColors::toneWithContrast(seed.hue(), chroma, dark ? 90 : 10, { r.today }, kText);
    const ExtraColors fixed;
    const auto underWhite = [](Argb fill) {
        const Hct h = Hct::fromArgb(fill);
        return PaintColors::toneWithContrast(h.hue(), h.chroma(), h.tone(), { 0xFFFFFFFFu }, kText);
    };
    r.restBadge = underWhite(fixed.restDay);
    r.workBadge = underWhite(fixed.workday);
    r.toolTip = dark ? s.surfaceContainerHighest : s.inverseSurface;
    const Hct tipText = Hct::fromArgb(dark ? s.onSurface : s.onInverseSurface);
    r.onToolTip = PaintColors::toneWithContrast(tipText.hue(), tipText.chroma(), tipText.tone(), { r.toolTip }, kText);
    return r;
}

Argb ReadableColors::fadedOver(Argb ink, double opacity, Argb background, double minRatio)
{
    const Argb solid = ink | 0xFF000000u;
    const Argb bg = background | 0xFF000000u;
    const double alpha = std::clamp(opacity * ((ink >> 24) / 255.0), 0.0, 1.0);
    const Argb blend = ExtraColors::lerpColor(bg, solid, alpha);
    if (PaintColors::contrast(blend, bg) >= minRatio) {
        return blend;
    }
    if (PaintColors::contrast(solid, bg) < minRatio) {
        // A colour chosen by the user that is pale itself: shown as chosen, never paler.
        return solid;
    }
    // The least step back towards the ink that reads, with some room: the thin strokes of small
    // glyphs are drawn partly blended with the background. Contrast grows with the share of ink.
    const double target = std::min(minRatio * kStrokeRoom, PaintColors::contrast(solid, bg));
    double lo = alpha, hi = 1.0;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        (PaintColors::contrast(ExtraColors::lerpColor(bg, solid, mid), bg) >= target ? hi : lo) = mid;
    }
    return ExtraColors::lerpColor(bg, solid, hi);
}

} // namespace tarnwick
