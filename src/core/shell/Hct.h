#pragma once

#include <QtGlobal>

namespace tarnwick {

using Argb = quint32;

// A colour as hue, chroma (CAM16 under the standard viewing conditions) and tone (L*), the
// space that seeded colour schemes are built in.
class Hct
{
public:
    static Hct fromArgb(Argb argb);
    // The colour of that hue and tone with the chroma closest to `chroma` that sRGB can show.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb toArgb() const { return m_argb; }

    // `design` with its hue turned towards `source`'s by half the difference, at most 15°.
    static Argb harmonize(Argb design, Argb source);

    static double lstarFromArgb(Argb argb);
    static double yFromLstar(double lstar);

private:
    Hct() = default;
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    Argb m_argb = 0xFF000000;
};

// The tones of one hue and chroma.
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    Argb tone(double t) const { return Hct::from(m_hue, m_chroma, t).toArgb(); }

private:
    double m_hue;
    double m_chroma;
};

} // namespace tarnwick
