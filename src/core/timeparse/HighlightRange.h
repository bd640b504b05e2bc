#pragma once

#include <QString>

namespace tarnwick {

// The kind of a coloured span of the title field.
enum class HighlightType { tag, time, reminder };

inline QString toString(HighlightType type)
{
    switch (type) {
    case HighlightType::tag:
        return QStringLiteral("HighlightType.tag");
    case HighlightType::time:
        return QStringLiteral("HighlightType.time");
    case HighlightType::reminder:
        return QStringLiteral("HighlightType.reminder");
    }
    return {};
}

// Colours (ARGB) of recognised phrases in the title field; tags take the theme's tag colour.
constexpr quint32 kTimeHighlightColor = 0xFF2196F3;
constexpr quint32 kReminderHighlightColor = 0xFFFF9800;

// One span of the title to colour: [start, end) in UTF-16 code units and the characters it covers.
struct HighlightRange
{
    int start = 0;
    int end = 0;
    HighlightType type = HighlightType::tag;
    QString text;

    bool operator==(const HighlightRange &) const = default;
};

} // namespace tarnwick
