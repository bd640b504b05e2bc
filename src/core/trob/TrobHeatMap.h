#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/StreamState.h"
#include "core/model/TodoWithCategory.h"

#include <QColor>
#include <QDate>

#include <memory>
#include <optional>

namespace tarnwick {

// One cell of a heat map: its week column (0 the oldest), its weekday row (0 Monday … 6
// Sunday), its day as "yyyy-MM-dd" and its strength from 0.0 to 1.0.
struct HeatItem
{
    int column = 0;
    int row = 0;
    QString dateKey;
    double value = 0.0;
    bool operator==(const HeatItem &) const = default;
};

// A day of the board's heat map: how many key tasks were completed on it. The tasks themselves
// are read only for the day the user chooses (TrobHeatDayStream).
struct CustomHeatItem : HeatItem
{
    int count = 0;
};

// What a heat map shows: a label per week column (mostly empty), a label per weekday row and
// the cells, oldest day first.
template <typename Cell> struct HeatmapData
{
    QStringList columnLabels;
    QStringList rowLabels;
    QList<Cell> items;
};

// The board's heat map of completed key tasks, without widgets.
class TrobHeatMap
{
public:
    // Week columns that fit a width: ⌈(width − 64) ÷ 30⌉, and 0 while the width is unknown or
    // too small for one column (up to 64): no grid can be built from that.
    static int columnCount(double width);
    // The Monday n − 1 weeks before the Monday of `today`'s week.
    static QDate rangeStart(QDate today, int columns);
    // The grid of `columns` weeks ending with `today`: one cell per day up to today, each
    // completion time (of one completed key task) adding 0.2 (at most 1.0) to the cell of its
    // local day and counting there; times of days without a cell are left out.
    static HeatmapData<CustomHeatItem> build(QDate today, int columns, const QList<qint64> &completeTimes);
    // A colour for a value between the colour steps (lowest first): transparent without steps,
    // the first at 0 or below, the last at 1 or above, else a blend of the two steps around it.
    static QColor colorForValue(double value, const QList<QColor> &colors);
    // The row labels: Tuesday, Thursday and Saturday only.
    static const QStringList &rowLabels();
};

// The width the board's heat map has to lay out in; 0 until its card has been laid out. Kept for
// the whole run.
class HeatmapContainerWidthNotifier : public Notifier<double>
{
public:
    void setWidth(double width) { set(width); }
};
inline const Provider<HeatmapContainerWidthNotifier> heatmapContainerWidthProvider { [](ProviderContainer &) {
    return std::make_unique<HeatmapContainerWidthNotifier>();
} };

// The live grid of the board's heat map for the signed-in user. Nothing is queried until the
// width allows a column. A width change that keeps the number of columns changes nothing; one
// that needs no more weeks than the last query covered rebuilds the grid from the rows that
// query delivered; only a wider grid (rounded up to a quarter of weeks, so a window dragged
// wider queries seldom), a new day or a new user makes a new query. The grid moves on to the new
// day at midnight and whenever the board is shown again (refresh), so a completion on the new day
// always has its cell. A reload keeps the last grid until its rows arrive.
class TrobHeatMapStream : public StreamState<HeatmapData<CustomHeatItem>>
{
public:
    // Weeks a query covers at least beyond what the width needs (rounded up to these steps).
    static constexpr int kQueryWeekStep = 13;

    explicit TrobHeatMapStream(ProviderContainer &c);
    ~TrobHeatMapStream() override;

    // The board is shown again: a grid laid out on an earlier day moves on to today.
    void refresh() { follow(); }
    int columns() const { return m_columns; }
    // How many queries were made (tests, benchmarks).
    int queries() const { return m_queries; }

private:
    void follow();
    void requery();
    void rebuild();

    HeatmapContainerWidthNotifier *m_width;
    qint64 m_userId = -1;
    int m_columns = 0;
    int m_queriedColumns = 0;
    QDate m_queriedToday;
    int m_queries = 0;
    std::unique_ptr<LiveQuery<QList<qint64>>> m_query;
};

// The day chosen on the heat map ("yyyy-MM-dd"), empty when none; lives with the board page.
class SelectedHeatItemUnitNotifier : public Notifier<QString>
{
public:
    void select(const QString &dateKey) { set(dateKey); }
};

// The chosen day's cell in the current grid: none while nothing is chosen, while loading, after
// a failure or when the grid has no such day. Looked up again in every new grid, so the day's
// list follows completions at once.
std::optional<CustomHeatItem> selectedHeatItem(const TrobHeatMapStream &stream, const QString &dateKey);

// The signed-in user's key tasks completed on one day ("yyyy-MM-dd"), live; nothing is queried
// while no day is chosen. A new day or user makes a new query.
class TrobHeatDayStream : public StreamState<QList<TodoWithCategory>>
{
public:
    explicit TrobHeatDayStream(ProviderContainer &c);
    ~TrobHeatDayStream() override;
    void setDay(const QString &dateKey);
    const QString &day() const { return m_day; }

private:
    void restart();

    QString m_day;
    qint64 m_userId = -1;
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> m_query;
};

} // namespace tarnwick
