/*
 * Maps whitespace-free text back to typed positions, reads digit runs without overflow and tidies
 * the whitespace of a title. The functions keep no state. simplifySpaces relies on the inline
 * isSpace, which sends only characters up to U+3000 to the switch here.
 */
#include "core/timeparse/TimeParseText.h"

#include <limits>

namespace tarnwick {

bool TimeParseText::isSpaceBelow3001(char16_t c)
{
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Walks both texts once, so `compact` must hold the title's characters in order: "a b" with "ab"
// gives 0, 2.
TimeParseText::PositionMap TimeParseText::positionMap(QStringView title, QStringView compact)
{
    PositionMap map;
    map.reserve(compact.size());
    qsizetype i = 0;
    for (qsizetype t = 0; t < title.size() && i < compact.size(); ++t) {
        if (title[t] == compact[i]) {
            map.append(static_cast<int>(t));
            ++i;
        }
    }
    return map;
}

std::optional<qint64> TimeParseText::parseDecimal(QStringView digits)
{
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        if (!isDigit(c.unicode())) {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, since signed overflow is undefined: after 922337203685477580
        // a 7 still fits, an 8 does not.
        if (value > (max - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

QString TimeParseText::simplifySpaces(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isSpace(c.unicode())) {
            // Leading whitespace leaves nothing pending, and a trailing run is never written
            // because no character follows it.
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) {
            out.append(u' ');
            pendingBlank = false;
        }
        out.append(c);
    }
    return out;
}

} // namespace tarnwick
