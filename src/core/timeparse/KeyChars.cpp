/*
 * Builds the table that gives each key character its bit, and ORs those bits into one mask for a
 * whole text.
 */
#include "core/timeparse/KeyChars.h"

namespace tarnwick {

namespace {
// Bit i + 1 for character i; bit 0 is the ASCII digits.
constexpr char16_t kKeys[] = u"周星期末本下个上今明后大天年去前月这当日号小时分钟半点:提醒我早晚午中傍凌晨"
                             u"零〇一二三四五六七八九十两";
// Bit 0 belongs to the digits, so a 64-bit mask has room for 63 characters.
static_assert(std::size(kKeys) - 1 <= 63);

constexpr std::array<quint8, 65536> makeSlots()
{
    std::array<quint8, 65536> table {};
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        table[d] = 1;
    }
    for (size_t i = 0; i + 1 < std::size(kKeys); ++i) {
        // "周" at i = 0 is stored as 2, which indexOf turns into bit 1.
        table[kKeys[i]] = static_cast<quint8>(i + 2);
    }
    return table;
}
} // namespace

const std::array<quint8, 65536> KeyChars::s_slots = makeSlots();

quint64 KeyChars::of(QStringView text)
{
    quint64 keys = 0;
    for (const QChar c : text) {
        keys |= of(c.unicode());
    }
    return keys;
}

} // namespace tarnwick
