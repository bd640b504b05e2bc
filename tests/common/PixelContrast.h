#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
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
