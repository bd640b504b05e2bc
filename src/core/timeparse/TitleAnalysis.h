#pragma once

#include "core/timeparse/HighlightRange.h"
#include "core/timeparse/ReminderExpression.h"
#include "core/timeparse/TimeExpression.h"

#include <QList>
#include <QStringList>

namespace tarnwick {

// What one analysis of the title found: its "#" tags and the recognised phrases that lie
// outside every tag. Both phrase lists are empty when recognition did not run.
struct TitleAnalysis
{
    // Tag texts without "#", in order, repeats kept; a "#" alone is no tag.
    QStringList tags;
    // The ranges of those tags ("#" included).
    QList<HighlightRange> tagRanges;
    QList<TimeExpression> timeExpressions;
    QList<ReminderExpression> reminderExpressions;
};

} // namespace tarnwick
