/*
 * Works out reorder targets, padding shares and toggle widths for lists and switches. Each method
 * depends on its arguments alone, so a caller repeats the call when the row count, direction or
 * available width changes.
 */
#include "core/toolkit/ListGeometry.h"

#include <algorithm>

namespace tarnwick {

QList<ReorderAction> ListGeometry::reorderActions(int index, int count, bool vertical, bool rightToLeft)
{
    QList<ReorderAction> actions;
    // Reading direction changes only the spoken names; the indexes below stay in list order.
    const QString backward
        = vertical ? QStringLiteral("上移") : (rightToLeft ? QStringLiteral("右移") : QStringLiteral("左移"));
    const QString forward
        = vertical ? QStringLiteral("下移") : (rightToLeft ? QStringLiteral("左移") : QStringLiteral("右移"));
    if (index > 0) {
        actions << ReorderAction { ReorderAction::toStart, QStringLiteral("移到开头"), index, 0 };
        actions << ReorderAction { ReorderAction::up, backward, index, index - 1 };
    }
    if (index < count - 1) {
        // With index 1 of 4, down reports 3 and the end reports 4: targets count the row's old
        // place, so 2 would leave it where it is. A single row passes neither test and gets no
        // actions.
        actions << ReorderAction { ReorderAction::down, forward, index, index + 2 };
        actions << ReorderAction { ReorderAction::toEnd, QStringLiteral("移到末尾"), index, count };
    }
    return actions;
}

ListGeometry::Padding ListGeometry::sharePadding(
    const QMarginsF &p, bool hasHeader, bool hasFooter, bool vertical)
{
    if (!hasHeader && !hasFooter) {
        return Padding { {}, p, {} };
    }
    Padding out;
    if (vertical) {
        out.header = hasHeader ? QMarginsF(p.left(), p.top(), p.right(), 0) : QMarginsF();
        out.footer = hasFooter ? QMarginsF(p.left(), 0, p.right(), p.bottom()) : QMarginsF();
        // The rows drop an inset that the header or footer already carries, so it is not applied
        // twice. With a top of 16, a bottom of 24 and only a header, the header takes the 16 and
        // the rows keep the 24.
        out.rows = QMarginsF(p.left(), hasHeader ? 0 : p.top(), p.right(), hasFooter ? 0 : p.bottom());
    } else {
        out.header = hasHeader ? QMarginsF(p.left(), p.top(), 0, p.bottom()) : QMarginsF();
        out.footer = hasFooter ? QMarginsF(0, p.top(), p.right(), p.bottom()) : QMarginsF();
        out.rows = QMarginsF(hasHeader ? 0 : p.left(), p.top(), hasFooter ? 0 : p.right(), p.bottom());
    }
    return out;
}

ListGeometry::TogglePill ListGeometry::togglePill(
    int labelCount, int selected, double itemWidth, double indicatorWidth, double maxWidth)
{
    TogglePill pill;
    // Without labels all widths stay 0, which also avoids dividing by zero below.
    if (labelCount <= 0) {
        return pill;
    }
    pill.totalWidth = std::min(itemWidth * labelCount, maxWidth);
    pill.segmentWidth = pill.totalWidth / labelCount;
    pill.pillWidth = std::min(indicatorWidth, pill.segmentWidth);
    // Three labels of 100 within a maximum of 240 give segments of 80; an indicator of 60 under
    // label 1 starts at 40 - 30 + 80 = 90.
    const double left = pill.segmentWidth / 2 - pill.pillWidth / 2 + selected * pill.segmentWidth;
    // An out-of-range selection ends at the row's edge: in that example index 3 gives 250, cut to
    // 180.
    pill.pillLeft = std::clamp(left, 0.0, std::max(0.0, pill.totalWidth - pill.pillWidth));
    return pill;
}

double ListGeometry::segmentWidth(const QList<QString> &labels)
{
    // Length is counted in UTF-16 units, not measured in a font. A longest label of 4 gives 80,
    // and an empty list gives 16.
    qsizetype longest = 0;
    for (const QString &label : labels) {
        longest = std::max(longest, label.size());
    }
    return static_cast<double>(longest) * 16 + 16;
}

} // namespace tarnwick
