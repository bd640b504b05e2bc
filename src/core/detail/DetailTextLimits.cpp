/*
 * Shortens text by UTF-16 units and steps back one unit when the cut would fall inside a surrogate
 * pair.
 */
#include "core/detail/DetailTextLimits.h"

namespace tarnwick {

QString DetailTextLimits::cut(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength) {
        return text;
    }
    qsizetype length = std::max<qsizetype>(maxLength, 0);
    // text.at(length) exists here: the text is longer than the limit.
    if (length > 0 && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate()) {
        --length;
    }
    return text.left(length);
}

} // namespace tarnwick
