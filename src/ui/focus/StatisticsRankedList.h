#pragma once

#include "core/focus/StatisticsChartModel.h"

#include <QWidget>

class QVBoxLayout;

namespace tarnwick {

// The ranked list under the distribution pie: one row per item longer than 1 second, in ranked
// order, 12 logical pixels apart: the title (one line, at most a third of the window's width),
// the share, the duration in the item's colour at the far end, and under them a bar 6 high whose
// track is the item's colour at alpha 51 and whose fill is the share (at least 2 percent).
class StatisticsRankedList : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsRankedList(QWidget *parent = nullptr);
    void setItems(const QList<StatisticsChartModel::RankedItem> &items, double windowWidth);
    // The items shown as rows, in order.
    QList<StatisticsChartModel::RankedItem> rows() const { return m_rows; }

private:
    QVBoxLayout *m_column;
    QList<StatisticsChartModel::RankedItem> m_rows;
};

} // namespace tarnwick
