/*
 * Turns stored colour texts into colours and picks a text colour for them. Categories and tags
 * both go through fromColorText, which ends in the theme colour when the text gives none, so
 * callers get a valid colour either way. The theme setting is read again on each fallback.
 */
#include "core/toolkit/ColorUtil.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"

#include <cmath>

namespace tarnwick {

namespace {
const QString kDefaultThemeColor = QStringLiteral("ff3C9566");

std::optional<QColor> parseArgb(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    // Only the low 32 bits make the colour, as when another client of the account wrote more.
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(value) & 0xFFFFFFFFu));
}
} // namespace

QColor ColorUtil::fallbackColor()
{
    const QString stored = SpUtil::getString(QStringLiteral("color_theme_color"), kDefaultThemeColor);
    if (std::optional<QColor> color = parseArgb(stored)) {
        return *color;
    }
    // The stored setting may itself be unreadable; the constant is valid hexadecimal, so this
    // optional holds a value.
    return *parseArgb(kDefaultThemeColor);
}

QColor ColorUtil::fromColorText(const QString &text)
{
    if (text.isEmpty()) {
        return fallbackColor();
    }
    if (std::optional<QColor> color = parseArgb(text)) {
        return *color;
    }
    LogUtil::e(QStringLiteral("颜色解析失败，使用默认颜色: ") + text);
    return fallbackColor();
}

QColor ColorUtil::fromCategory(const std::optional<CategoryEntity> &category)
{
    // A missing category becomes an empty text, which takes the fallback without a log entry.
    return fromColorText(category ? category->color : QString());
}

QColor ColorUtil::fromTag(const Tag &tag)
{
    return fromColorText(tag.color);
}

QColor ColorUtil::getFgColor(const QColor &color, const QColor &background)
{
    // The share of the colour in the mix: alpha 0 leaves just the background, 255 just the colour.
    const double t = color.alpha() / 255.0;
    const auto blend = [t](int from, int to) { return static_cast<int>(from + (to - from) * t); };
    const int red = blend(background.red(), color.red());
    const int green = blend(background.green(), color.green());
    const int blue = blend(background.blue(), color.blue());
    // Integer weights: the exact luma, truncated, without a float sum landing just below a whole
    // number (white must give 255, not 254).
    const int grey = (299 * red + 587 * green + 114 * blue) / 1000;
    // The further the grey is from the middle, the softer the text: white gives grey 255, k 64 and
    // black text at alpha 191, while grey 128 gives fully opaque white. As k is at most 64, the
    // lower bound of 55 below is not reached.
    const int k = static_cast<int>(std::round(std::abs(grey - 128) * 0.5));
    const int alpha = std::clamp(255 - k, 55, 255);
    return grey <= 128 ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha);
}

} // namespace tarnwick
