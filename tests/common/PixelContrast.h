#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace tarnwick::test {

// WCAG 2 relative luminance of an sRGB colour (its alpha ignored): 0 for black, 1 for white.
inline double relativeLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// WCAG 2 contrast ratio of two opaque colours: 1 (the same) to 21 (black on white).
inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well what is drawn inside `rect` (in the image's own pixels) stands out from `background`:
// the contrast ratio of the pixel farthest from the background, which is the ink of the text or
// icon there. Antialiased edges mix the ink with the background, so they lie between the two and
// never count for more than the ink; the strokes of a glyph hold pixels of the ink itself. 1 where
// only the background shows. Works on any picture: an offscreen rendering or a capture of the
// screen.
inline double glyphContrast(const QImage &image, const QRect &rect, const QColor &background)
{
    const QRgb bg = background.rgb();
    const QRect area = rect.intersected(image.rect());
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            best = std::max(best, contrastRatio(image.pixel(x, y), bg));
        }
    }
    return best;
}

} // namespace tarnwick::test
