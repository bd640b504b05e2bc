#pragma once

#include <QList>
#include <QMarginsF>
#include <QString>

namespace tarnwick {

// One reorder action a list row offers: its name as assistive technology reads it and the
// (from, to) it reports, where `to` counts places before the row is taken out.
struct ReorderAction
{
    enum Kind { toStart, up, down, toEnd };
    Kind kind;
    QString name;
    int from;
    int to;
    bool operator==(const ReorderAction &) const = default;
};

// The index and padding arithmetic of lists and switches.
class ListGeometry
{
public:
    // The actions of row `index` of `count`: to the start and up (or its horizontal twin) above
    // the first row, down and to the end below the last. A horizontal list names them left and
    // right by the reading direction. "Down" reports index + 2 and "to the end" `count`, as the
    // target place counts the row itself.
    static QList<ReorderAction> reorderActions(
        int index, int count, bool vertical = true, bool rightToLeft = false);

    struct Padding
    {
        QMarginsF header;
        QMarginsF rows;
        QMarginsF footer;
        bool operator==(const Padding &) const = default;
    };
    // How a list's padding is shared between header, rows and footer: with neither, the rows get
    // all of it; otherwise the header gives up its far inset, the footer its near one, and the
    // rows the near inset when there is a header and the far one when there is a footer. Near
    // and far are top and bottom for a vertical list, left and right for a horizontal one.
    static Padding sharePadding(
        const QMarginsF &padding, bool hasHeader, bool hasFooter, bool vertical = true);

    // The sliding pill of a toggle row: the row is `itemWidth` per label but no wider than
    // `maxWidth`; the pill is the indicator width but no wider than one segment, centred under
    // the selected label and kept inside the row.
    struct TogglePill
    {
        double totalWidth = 0;
        double segmentWidth = 0;
        double pillWidth = 0;
        double pillLeft = 0;
    };
    static TogglePill togglePill(
        int labelCount, int selected, double itemWidth, double indicatorWidth, double maxWidth);
    // The width of every segment of a segmented switch: 16 per character of the longest label,
    // plus 16.
    static double segmentWidth(const QList<QString> &labels);
};

} // namespace tarnwick
