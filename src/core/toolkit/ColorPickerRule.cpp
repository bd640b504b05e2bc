/*
 * Produces the picker's colours by solving HCT triples to ARGB, and writes colours as text. The
 * three slider tracks share one helper that calls a colour function once per step, while the tiles
 * are solved once and kept for both tile lookups.
 */
#include "core/toolkit/ColorPickerRule.h"

#include <algorithm>
#include <array>
#include <functional>

namespace tarnwick {

namespace {
QList<Argb> gradient(int steps, const std::function<Argb(int)> &colorAt)
{
    QList<Argb> out;
    out.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        out.append(colorAt(i));
    }
    return out;
}
} // namespace

namespace {
const std::array<Argb, ColorPickerRule::kTileCount> &tiles()
{
    // A function-local static is filled on first use, and its initialisation is thread-safe; the
    // last tile, 35, has hue 350.
    static const auto colors = [] {
        std::array<Argb, ColorPickerRule::kTileCount> out {};
        for (int i = 0; i < ColorPickerRule::kTileCount; ++i) {
            out[i] = Hct::from(i * 10.0, ColorPickerRule::kTileChroma, ColorPickerRule::kTileTone).toArgb();
        }
        return out;
    }();
    return colors;
}
} // namespace

Argb ColorPickerRule::tileColor(int index)
{
    // 0, fully transparent black, stands for an index outside the tiles.
    return index >= 0 && index < kTileCount ? tiles()[index] : 0;
}

int ColorPickerRule::tileIndexOf(Argb color)
{
    const auto it = std::find(tiles().begin(), tiles().end(), color);
    return it == tiles().end() ? -1 : static_cast<int>(it - tiles().begin());
}

QList<Argb> ColorPickerRule::hueGradient(double chroma, double tone)
{
    // The step count equals the maximum, so hues run from 0 to 359.
    return gradient(static_cast<int>(kMaxHue), [&](int h) { return Hct::from(h, chroma, tone).toArgb(); });
}

QList<Argb> ColorPickerRule::chromaGradient(double hue, double tone)
{
    return gradient(static_cast<int>(kMaxChroma), [&](int c) { return Hct::from(hue, c, tone).toArgb(); });
}

QList<Argb> ColorPickerRule::toneGradient(double hue, double chroma)
{
    return gradient(static_cast<int>(kMaxTone), [&](int t) { return Hct::from(hue, chroma, t).toArgb(); });
}

QString ColorPickerRule::previewText(Argb color)
{
    return QStringLiteral("# ") + QString::number(color, 16).toUpper();
}

QString ColorPickerRule::colorText(Argb color)
{
    // Dropped zeros do not change the number: 0x003C9566 becomes "3c9566", which
    // ColorUtil::fromColorText reads back as the same value with alpha 0.
    return QString::number(color, 16);
}

} // namespace tarnwick
