#pragma once

#include <QString>

namespace tarnwick {

// The length limits of the detail pages, in UTF-16 units, and the cut that keeps a text within
// one without splitting a character outside the Basic Multilingual Plane.
class DetailTextLimits
{
public:
    static constexpr qsizetype kTitleMaxLength = 250;
    static constexpr qsizetype kMemoContentMaxLength = 10000;
    // The plain-text length from which the editor warns that sync may fail.
    static constexpr qsizetype kContentWarningLength = 10000;

    // The longest start of `text` of at most `maxLength` units that ends on a character
    // boundary: one unit shorter when the cut would leave half a surrogate pair.
    static QString cut(const QString &text, qsizetype maxLength);
};

} // namespace tarnwick
