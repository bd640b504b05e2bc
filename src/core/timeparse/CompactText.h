#pragma once

#include <QStringView>
#include <QVarLengthArray>

#include <array>

namespace tarnwick {

// The title with all whitespace removed, which every matcher reads, and the key characters
// (KeyChars) it holds. A text of up to 64 characters (nearly every title) also keeps, for each
// key character, the mask of the positions where it stands, so searches can jump straight to
// the places where a word or pattern could start.
class CompactText
{
public:
    static constexpr qsizetype kIndexedLength = 64;

    explicit CompactText(QStringView title);

    bool isIndexed() const { return m_text.size() <= kIndexedLength; }
    // Bit p is set when position p holds the key character of bit number `key` (indexed only).
    quint64 positionsOfKey(int key) const { return m_positions[key]; }
    // The union of the positions of the key characters in `keys` (indexed only).
    quint64 positionsOf(quint64 keys) const;

    QStringView view() const { return QStringView(m_text.data(), m_text.size()); }
    // Whether the title had whitespace; without any, compact positions are title positions.
    bool hadSpaces() const { return m_hadSpaces; }
    quint64 keys() const { return m_keys; }
    // False when some character of `required` is a key character absent from the text.
    bool mayContain(quint64 required) const { return (required & ~m_keys) == 0; }
    // True when the text holds at least one of the key characters of `keys`.
    bool containsAny(quint64 keys) const { return (keys & m_keys) != 0; }

private:
    // Titles are short: one that fits stays on the stack.
    QVarLengthArray<char16_t, 128> m_text;
    quint64 m_keys = 0;
    bool m_hadSpaces = false;
    std::array<quint64, 64> m_positions {};
};

} // namespace tarnwick
