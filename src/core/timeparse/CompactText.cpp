/*
 * Builds the whitespace-free title in one pass, together with a mask of the key characters seen
 * and, for each key, a mask of where it stands. positionsOf merges those position masks for a set
 * of keys.
 */
#include "core/timeparse/CompactText.h"

#include "core/timeparse/KeyChars.h"
#include "core/timeparse/TimeParseText.h"

#include <bit>

namespace tarnwick {

CompactText::CompactText(QStringView title)
    : m_text(title.size())
{
    char16_t *out = m_text.data();
    qsizetype size = 0;
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        if (TimeParseText::isSpace(u)) {
            continue;
        }
        const int key = KeyChars::indexOf(u);
        if (key >= 0) {
            m_keys |= quint64(1) << key;
            // The bound keeps the shift below 64. Later characters still count in `m_keys`.
            if (size < kIndexedLength) {
                m_positions[key] |= quint64(1) << size;
            }
        }
        out[size++] = u;
    }
    m_text.resize(size);
    m_hadSpaces = size != title.size();
}

quint64 CompactText::positionsOf(quint64 keys) const
{
    quint64 positions = 0;
    // Visits the set bits from the lowest up, clearing one each round.
    for (keys &= m_keys; keys != 0; keys &= keys - 1) {
        positions |= m_positions[std::countr_zero(keys)];
    }
    return positions;
}

} // namespace tarnwick
