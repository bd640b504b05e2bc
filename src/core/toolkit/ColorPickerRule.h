#pragma once

#include "core/shell/Hct.h"

#include <QList>
#include <QString>

namespace tarnwick {

// The colours of the colour picker, without widgets: the preset tiles, the slider gradients and
// the texts of a colour. A colour is always the HCT triple the picker holds, solved to ARGB.
class ColorPickerRule
{
public:
    static constexpr int kTileCount = 36;
    static constexpr double kTileChroma = 50;
    static constexpr double kTileTone = 50;
    static constexpr double kMaxHue = 360;
    static constexpr double kMaxChroma = 150;
    static constexpr double kMaxTone = 100;

    // Tile i: hue i × 10, chroma 50, tone 50.
    static Argb tileColor(int index);
    // The tile with exactly that colour, or -1.
    static int tileIndexOf(Argb color);

    // The track colours of the three sliders, left to right: each component from 0 in steps of
    // one up to its maximum (exclusive), the other two fixed.
    static QList<Argb> hueGradient(double chroma, double tone);
    static QList<Argb> chromaGradient(double hue, double tone);
    static QList<Argb> toneGradient(double hue, double chroma);

    // "# FF3C9566": the ARGB value in upper-case hexadecimal without leading zeros.
    static QString previewText(Argb color);
    // "ff3c9566": how tags and categories store a colour (lower case, no leading zeros).
    static QString colorText(Argb color);
};

} // namespace tarnwick
