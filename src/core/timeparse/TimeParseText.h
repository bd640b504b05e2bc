#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

namespace tarnwick {

// Text helpers shared by the time-phrase matchers: the whitespace class, the compact title and
// its map back to the typed title, and a decimal reader that refuses overflow.
class TimeParseText
{
public:
    // The whitespace class of the recogniser and the title field: space, tab, the line breaks,
    // form feed, vertical tab, no-break space, the Unicode space separators (ideographic space
    // included), the line and paragraph separators and U+FEFF.
    static bool isSpace(char16_t c)
    {
        // Nearly every character of a Chinese title lies above U+3000: decide those at once.
        return c > 0x3000 ? c == 0xFEFF : isSpaceBelow3001(c);
    }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // Entry i is the index in `title` of `compact`'s character i.
    using PositionMap = QVarLengthArray<int, 64>;
    static PositionMap positionMap(QStringView title, QStringView compact);

    // ASCII digits as a non-negative integer; none for an empty text, a non-digit or a value
    // above the 64-bit range, so an absurdly long run of digits simply reads as no number.
    static std::optional<qint64> parseDecimal(QStringView digits);
    // Every whitespace run replaced by one blank, then trimmed.
    static QString simplifySpaces(QStringView text);

private:
    static bool isSpaceBelow3001(char16_t c);
};

} // namespace tarnwick
