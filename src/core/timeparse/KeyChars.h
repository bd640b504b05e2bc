#pragma once

#include <QStringView>

#include <array>

namespace tarnwick {

// The characters the recogniser's words and patterns are made of, one bit each (ASCII digits
// share one bit). A title's mask tells in one step which words and patterns cannot occur in it,
// so most of the dozens of searches per title are skipped without reading the title.
class KeyChars
{
public:
    static constexpr quint64 kDigit = 1;

    // The bit number of `c` (0 for every ASCII digit), or -1 when it is no key character.
    static int indexOf(char16_t c) { return int(s_slots[c]) - 1; }
    // The bit of `c`, or 0 when it is no key character.
    static quint64 of(char16_t c)
    {
        const int index = indexOf(c);
        return index < 0 ? 0 : quint64(1) << index;
    }
    // The union of the bits of the characters of `text`.
    static quint64 of(QStringView text);

private:
    // Bit number + 1 per UTF-16 code unit, 0 for no key character; built at compile time.
    static const std::array<quint8, 65536> s_slots;
};

} // namespace tarnwick
