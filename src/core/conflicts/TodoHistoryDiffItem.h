#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// One difference between two versions of a task, in words: what changed, the older value and the
// newer one (in a restore confirmation: the current value and the value after restoring).
struct TodoHistoryDiffItem
{
    QString label;
    QString before;
    QString after;
    // Only the item's creator may make this change (the assignment, when the caller says so).
    bool creatorOnly = false;
    // The changed span within `before` and `after` (the content item only), in UTF-16 units.
    std::optional<qsizetype> beforeHighlightStart;
    std::optional<qsizetype> beforeHighlightEnd;
    std::optional<qsizetype> afterHighlightStart;
    std::optional<qsizetype> afterHighlightEnd;
    // Image addresses gone and new (the attachment item only).
    QStringList removedImages;
    QStringList addedImages;

    bool operator==(const TodoHistoryDiffItem &) const = default;
};

} // namespace tarnwick
