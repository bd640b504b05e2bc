#pragma once

#include "core/model/CategoryEntity.h"
#include "core/model/Tag.h"

#include <QColor>

#include <optional>

namespace tarnwick {

// Colours of categories and tags, and a readable text colour on a coloured background.
class ColorUtil
{
public:
    // The colour of the category's `color` text; the theme colour (setting "color_theme_color")
    // for none, an empty text or a text that is not hexadecimal (the last is logged).
    static QColor fromCategory(const std::optional<CategoryEntity> &category);
    static QColor fromTag(const Tag &tag);
    // An ARGB hex text ("ff3C9566", any letter case) as a colour: the alpha is taken from the
    // text as written, so six digits give a transparent colour. Empty or unreadable: the theme
    // colour.
    static QColor fromColorText(const QString &text);

    // White or black, with an alpha from 191 to 255, readable on `color` painted over
    // `background` (the theme's background colour; a transparent `color` shows it through).
    static QColor getFgColor(const QColor &color, const QColor &background);

private:
    static QColor fallbackColor();
};

} // namespace tarnwick
