#pragma once

#include "core/timeparse/HighlightRange.h"

#include <QString>

#include <optional>

namespace tarnwick {

// One piece of the drawn title: plain text (no type) or a coloured span. The pieces of a title,
// joined, are the title itself.
struct TitleSpan
{
    QString text;
    std::optional<HighlightType> type;

    bool operator==(const TitleSpan &) const = default;
};

} // namespace tarnwick
