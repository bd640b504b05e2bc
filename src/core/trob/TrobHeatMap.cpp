/*
 * Builds a heat map of completion times, one column per week from Monday to Sunday, and keeps the
 * grid and the list of one chosen day in step with the signed-in user. The grid's stream turns the
 * container width into a column count, queries the times up to the end of today and rebuilds the
 * grid from the result. A width that fits in the weeks already queried reuses those times, while a
 * new day, another user or a greater width leads to a new query. The day list runs its own query,
 * separate from the grid's.
 */
#include "core/trob/TrobHeatMap.h"

#include "core/base/Clock.h"
#include "core/calendar/CurrentDayStream.h"
#include "core/db/TrobDao.h"
#include "core/trob/TrobBoard.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

int TrobHeatMap::columnCount(double width)
{
    // A width of 400 gives 336 / 30 = 11.2, rounded up to 12 columns. Widths up to 64 give 0, and
    // so does NaN, for which the comparison below is false.
    const double columns = std::ceil((width - 64.0) / 30.0);
    return columns >= 1.0 && std::isfinite(columns) ? static_cast<int>(columns) : 0;
}

QDate TrobHeatMap::rangeStart(QDate today, int columns)
{
    // The last column holds today's week, so the range starts on the Monday columns - 1 weeks
    // before it. On a Wednesday with 2 columns that is 14 + 3 - 8 = 9 days back.
    return today.addDays(-(7 * columns + today.dayOfWeek() - 8));
}

const QStringList &TrobHeatMap::rowLabels()
{
    static const QStringList labels { QString(), QStringLiteral("周二"), QString(), QStringLiteral("周四"),
        QString(), QStringLiteral("周六"), QString() };
    return labels;
}

HeatmapData<CustomHeatItem> TrobHeatMap::build(QDate today, int columns, const QList<qint64> &completeTimes)
{
    HeatmapData<CustomHeatItem> data;
    data.rowLabels = rowLabels();
    if (columns < 1) {
        return data;
    }
    const QDate start = rangeStart(today, columns);
    data.columnLabels.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        const QDate monday = start.addDays(7 * c);
        QString label;
        for (int d = 0; d < 7; ++d) {
            const QDate day = monday.addDays(d);
            // A column names a month when its week contains the first of that month: 29 April to 5
            // May reads 5月. Days after today count too.
            if (day.day() == 1) {
                label = QString::number(day.month()) + QStringLiteral("月");
                break;
            }
        }
        data.columnLabels.append(label);
    }
    // The last column stops at today: 3 columns on a Thursday give 14 + 4 = 18 cells.
    const int cells = 7 * (columns - 1) + today.dayOfWeek();
    data.items.reserve(cells);
    for (int i = 0; i < cells; ++i) {
        CustomHeatItem item;
        item.column = i / 7;
        item.row = i % 7;
        item.dateKey = start.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
        data.items.append(std::move(item));
    }
    // A day's cell is found by its distance from the first day, in constant time.
    for (const qint64 completeTime : completeTimes) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(completeTime).date();
        const qint64 index = start.daysTo(day);
        // The query may reach back further than the grid after the width has shrunk, so earlier
        // times are expected here and skipped.
        if (index < 0 || index >= cells) {
            continue;
        }
        CustomHeatItem &item = data.items[static_cast<int>(index)];
        // The value is full from the fifth completion on, while the count keeps rising.
        item.value = std::min(item.value + 0.2, 1.0);
        ++item.count;
    }
    return data;
}

QColor TrobHeatMap::colorForValue(double value, const QList<QColor> &colors)
{
    const int k = static_cast<int>(colors.size());
    if (k == 0) {
        return QColor(Qt::transparent);
    }
    if (k == 1) {
        return colors.first();
    }
    if (value >= 1.0) {
        return colors.last();
    }
    // NaN fails the comparisons, so it is caught by name before the cast to int below, which is
    // undefined for it.
    if (value <= 0.0 || std::isnan(value)) {
        return colors.first();
    }
    // Five colours make four spans: a value of 0.6 gives t = 2.4, which lies 0.4 of the way from
    // colour 2 to colour 3, counted from 0.
    const double t = value * (k - 1);
    const int i = std::clamp(static_cast<int>(std::floor(t)), 0, k - 2);
    const double f = t - i;
    const QColor a = colors.at(i).toRgb();
    const QColor b = colors.at(i + 1).toRgb();
    const auto mix = [f](double x, double y) { return x + (y - x) * f; };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())),
        static_cast<float>(mix(a.greenF(), b.greenF())), static_cast<float>(mix(a.blueF(), b.blueF())),
        static_cast<float>(mix(a.alphaF(), b.alphaF())));
}

TrobHeatMapStream::TrobHeatMapStream(ProviderContainer &c)
    : m_width(&c.read(heatmapContainerWidthProvider))
{
    m_userId = TrobBoard::followUserId(c, this, [this](qint64 userId) {
        m_userId = userId;
        // The previous user's grid must not stay on screen while the new one loads.
        m_query.reset();
        // Zero makes requery start from the columns the width needs instead of adding the extra
        // weeks.
        m_queriedColumns = 0;
        // Without a usable width so far there is nothing to ask for; follow runs the first query
        // when one arrives.
        if (m_columns >= 1) {
            setLoading();
            requery();
        }
    });
    QObject::connect(m_width, &NotifierBase::changed, this, [this] { follow(); });
    QObject::connect(&c.read(currentDayStreamProvider), &CurrentDayStream::dayChanged, this, [this] { follow(); });
    follow();
}

TrobHeatMapStream::~TrobHeatMapStream() = default;

void TrobHeatMapStream::follow()
{
    const int columns = TrobHeatMap::columnCount(m_width->value());
    if (columns < 1) {
        return; // no width yet, or too narrow: nothing to query, the last grid stays
    }
    // Going from 20 columns to 12 on the same day only rebuilds the grid from the times at hand.
    // Once the day has turned, the range has moved and a new query is needed.
    const bool covered
        = m_query && m_queriedToday == Clock::instance().today() && columns <= m_queriedColumns;
    if (covered) {
        if (columns != m_columns) {
            m_columns = columns;
            rebuild();
        }
        return;
    }
    m_columns = columns;
    requery();
}

void TrobHeatMapStream::requery()
{
    // The first query covers what the width needs; a wider one takes a quarter more, so that a
    // window dragged wider runs few queries on its way.
    m_queriedColumns = m_queriedColumns == 0 ? m_columns : m_columns + kQueryWeekStep;
    // The day is fixed here and used again by rebuild, so the grid and its times share one last
    // day even if midnight passes in between.
    m_queriedToday = Clock::instance().today();
    const qint64 start
        = TrobHeatMap::rangeStart(m_queriedToday, m_queriedColumns).startOfDay().toMSecsSinceEpoch();
    const qint64 end = m_queriedToday.addDays(1).startOfDay().toMSecsSinceEpoch();
    m_query.reset();
    m_query = TrobDao::instance().watchCompleteTrobTimes(start, end, m_userId);
    ++m_queries;
    m_query->listen(
        this, [this](const QList<qint64> &) { rebuild(); },
        [this](const QString &error) { setError(error); });
}

void TrobHeatMapStream::rebuild()
{
    // The width can change before the query has delivered; its listener then rebuilds with the
    // column count current at that time.
    if (!m_query || !m_query->value()) {
        return;
    }
    setValue(TrobHeatMap::build(m_queriedToday, m_columns, *m_query->value()));
}

std::optional<CustomHeatItem> selectedHeatItem(const TrobHeatMapStream &stream, const QString &dateKey)
{
    if (dateKey.isEmpty() || !stream.value()) {
        return std::nullopt;
    }
    // The key must have the yyyy-MM-dd form that build writes. A day outside the present grid, for
    // instance after it became narrower, gives none.
    for (const CustomHeatItem &item : stream.value()->items) {
        if (item.dateKey == dateKey) {
            return item;
        }
    }
    return std::nullopt;
}

TrobHeatDayStream::TrobHeatDayStream(ProviderContainer &c)
{
    // No restart follows the subscription, so the constructor itself runs no query; setDay starts
    // one.
    m_userId = TrobBoard::followUserId(c, this, [this](qint64 userId) {
        m_userId = userId;
        restart();
    });
}

TrobHeatDayStream::~TrobHeatDayStream() = default;

void TrobHeatDayStream::setDay(const QString &dateKey)
{
    if (dateKey != m_day) {
        m_day = dateKey;
        restart();
    }
}

void TrobHeatDayStream::restart()
{
    m_query.reset();
    setLoading();
    const QDate day = QDate::fromString(m_day, QStringLiteral("yyyy-MM-dd"));
    // A key that is no date, the empty one included, leaves the stream loading with no query
    // behind it.
    if (!day.isValid()) {
        return;
    }
    // The day's own span: a task completed at the next midnight belongs to the next day.
    const qint64 start = day.startOfDay().toMSecsSinceEpoch();
    const qint64 end = day.addDays(1).startOfDay().toMSecsSinceEpoch() - 1;
    m_query = TrobDao::instance().watchCompleteTrobCountWithDateList(start, end, m_userId);
    m_query->listenTaking(
        this, [this](QList<TodoWithCategory> &&rows) { setValue(std::move(rows)); },
        [this](const QString &error) { setError(error); });
}

} // namespace tarnwick
