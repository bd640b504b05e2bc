#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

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

// The pixel inside `rect` farthest from `background`, and its contrast ratio with it.
inline std::pair<QRgb, double> farthestPixel(const QImage &image, const QRect &rect, QRgb background)
{
    const QRect area = rect.intersected(image.rect());
    std::pair<QRgb, double> best { background, 1.0 };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double c = contrastRatio(image.pixel(x, y), background);
            if (c > best.second) {
                best = { image.pixel(x, y), c };
            }
        }
    }
    return best;
}

// How well what is drawn inside `rect` (in the image's own pixels) stands out from `background`:
// the contrast ratio of the pixel farthest from the background, which is the ink of the text or
// icon there. Antialiased edges mix the ink with the background, so they lie between the two and
// never count for more than the ink; the strokes of a glyph hold pixels of the ink itself. 1 where
// only the background shows. Works on any picture: an offscreen rendering or a capture of the
// screen.
inline double glyphContrast(const QImage &image, const QRect &rect, const QColor &background)
{
    return farthestPixel(image, rect, background.rgb()).second;
}

// An icon on the screen: the surface it lies on (the colour shown most in the ring of pixels
// just around `rect`), its ink (the pixel inside `rect` farthest from that surface: a stroke's
// core, not its anti-aliased edge) and their contrast ratio.
struct IconInk
{
    QRgb surface = 0;
    QRgb ink = 0;
    double contrast = 1.0;
};
inline IconInk iconInk(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    const QRect ring = rect.adjusted(-1, -1, 1, 1);
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!rect.contains(x, y) && image.rect().contains(x, y)) {
                ++counts[image.pixel(x, y) | 0xFF000000u];
            }
        }
    }
    IconInk found;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            found.surface = it.key();
        }
    }
    std::tie(found.ink, found.contrast) = farthestPixel(image, rect, found.surface);
    return found;
}

// The pills of the chips line: in the row's lower half, the colour shown most after the row's
// own surface (`page`, around the row, set aside too) that fills a box of at least eight lines
// (a pill, not a divider line), and the box around its runs of at least four pixels. Found from
// the picture alone, so the chips' colours stay the painter's business. An empty box where no
// chips show.
inline std::pair<QRgb, QRect> chipLineArea(const QImage &image, QRgb page)
{
    QHash<QRgb, int> counts;
    for (int y = image.height() / 2; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    counts.remove(page);
    QList<std::pair<int, QRgb>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        byCount.append({ it.value(), it.key() });
    }
    std::sort(byCount.begin(), byCount.end(), std::greater<>());
    for (int candidate = 1; candidate < byCount.size(); ++candidate) {
        const QRgb pill = byCount.at(candidate).second;
        QRect box;
        for (int y = image.height() / 2; y < image.height(); ++y) {
            for (int x = 0, run = 0; x < image.width(); ++x) {
                run = image.pixel(x, y) == pill ? run + 1 : 0;
                if (run >= 4) {
                    box |= QRect(x - 3, y, 4, 1);
                }
            }
        }
        if (box.height() >= 8) {
            return { pill, box };
        }
    }
    return {};
}

} // namespace tarnwick::test
