/*
 * Prepares the numbers, texts and colours of the statistics charts without drawing anything or
 * keeping state. Durations come in as seconds; rankedItems sorts them and derives shares and
 * visibility, while the label and tooltip functions format single values. The colour functions
 * pick readable text by measured contrast.
 */
#include "core/focus/StatisticsChartModel.h"

#include "core/calendar/MyTimeUtil.h"
#include "core/focus/StatisticsPalette.h"
#include "core/shell/PaintColors.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

QList<StatisticsChartModel::RankedItem> StatisticsChartModel::rankedItems(
    const QList<StatisticsDataTimeLengthDistributeList> &items, int colorStart)
{
    QList<StatisticsDataTimeLengthDistributeList> sorted = items;
    // Stable, so items of equal length keep their incoming order and with it their colours.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto &a, const auto &b) { return a.focusLength > b.focusLength; });
    qint64 total = 0;
    for (const auto &item : sorted) {
        // Negative lengths count as 0 here and below, so the shares still add up to 100.
        total += std::max<qint64>(item.focusLength, 0);
    }
    QList<RankedItem> ranked;
    ranked.reserve(sorted.size());
    for (int i = 0; i < sorted.size(); ++i) {
        RankedItem r;
        r.title = sorted[i].title;
        r.focusLength = std::max<qint64>(sorted[i].focusLength, 0);
        r.position = i;
        // The colour follows the rank, not the title: an item that moves up changes colour.
        r.color = StatisticsPalette::colorAt(i, colorStart);
        // A total of 0 has no shares: every item reads 0 % and the pie stays empty, instead of
        // dividing by zero.
        if (total > 0) {
            r.share = double(r.focusLength) * 100.0 / double(total);
            // At least 2% of the total, in whole numbers to avoid rounding: of 5000 seconds, 100
            // gives 5000 and is in, 99 gives 4950 and is out.
            r.inPie = r.focusLength * 50 >= total;
        }
        // Items of 0 or 1 second are left out of the list, matching the empty pie title below.
        r.inList = r.focusLength > 1;
        // The bar fills at least 2% so that a tiny share stays visible; the share itself is not
        // raised.
        r.fill = std::max(r.share / 100.0, 0.02);
        r.pieTitle = r.focusLength < 2 ? QString() : MyTimeUtil::seconds2Str(r.focusLength);
        ranked.append(r);
    }
    return ranked;
}

QString StatisticsChartModel::shareText(double share)
{
    return QString::number(share, 'f', 1) + QLatin1Char('%');
}

QString StatisticsChartModel::hourAxisLabel(double seconds)
{
    // Whole minutes, cut down: 1799 seconds read 29m.
    return QStringLiteral("%1m").arg(qint64(seconds) / 60);
}

QString StatisticsChartModel::hourBottomLabel(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QString StatisticsChartModel::hourToolTip(int hour, double seconds)
{
    // The last hour of the day reads 23:00-24:00.
    return QStringLiteral("%1:00-%2:00\n平均专注：%3")
        .arg(hour)
        .arg(hour + 1)
        .arg(MyTimeUtil::seconds2Str(qint64(seconds)));
}

QString StatisticsChartModel::monthAxisLabel(double seconds)
{
    // 360 seconds are a tenth of an hour: 5400 gives 15 and reads 1.5h, 3700 rounds to 10 and
    // reads 1h.
    const qint64 tenths = std::llround(seconds / 360.0);
    if (tenths % 10 == 0) {
        return QStringLiteral("%1h").arg(tenths / 10);
    }
    return QStringLiteral("%1.%2h").arg(tenths / 10).arg(std::abs(tenths % 10));
}

QString StatisticsChartModel::monthBottomLabel(int day)
{
    // Even days get an empty label, which leaves the odd ones more room.
    return day % 2 == 1 ? QString::number(day) : QString();
}

QString StatisticsChartModel::monthToolTip(qint64 year, qint64 month, int day, double seconds)
{
    return QStringLiteral("%1年%2月%3日\n专注：%4")
        .arg(year)
        .arg(month)
        .arg(day)
        .arg(MyTimeUtil::seconds2Str(qint64(seconds)));
}

QString StatisticsChartModel::yearAxisLabel(double seconds)
{
    // Whole hours, cut down: 5400 seconds read 1h and 1800 read 0h.
    return QStringLiteral("%1h").arg(qint64(seconds) / 3600);
}

QString StatisticsChartModel::yearBottomLabel(int month)
{
    return QStringLiteral("%1月").arg(month);
}

QString StatisticsChartModel::yearToolTip(qint64 year, int month, double seconds)
{
    return QStringLiteral("%1年%2月\n专注：%3")
        .arg(year)
        .arg(month)
        .arg(MyTimeUtil::seconds2Str(qint64(seconds)));
}

Argb StatisticsChartModel::textColorOn(Argb color, Argb surface)
{
    // A colour that already reads well on the surface is kept exactly; otherwise the hue, chroma
    // and tone go into the search for a tone with enough contrast.
    if (PaintColors::contrast(color, surface) >= PaintColors::kTextContrast) {
        return color;
    }
    const Hct hct = Hct::fromArgb(color);
    return PaintColors::toneWithContrast(
        hct.hue(), hct.chroma(), hct.tone(), { surface }, PaintColors::kTextContrast);
}

Argb StatisticsChartModel::sectionLabelColor(Argb fill)
{
    constexpr Argb kWhite = 0xFFFFFFFF;
    constexpr Argb kInk = 0xFF1F1F1F;
    // White is preferred and only has to reach the icon contrast, not the text contrast; the dark
    // ink is the fallback.
    return PaintColors::contrast(kWhite, fill) >= PaintColors::kIconContrast ? kWhite : kInk;
}

QList<qint64> StatisticsChartModel::fitted(const QList<qint64> &values, int count)
{
    // Cuts a list that is too long and fills a short one with zeros: 5, 7 fitted to four gives 5,
    // 7, 0, 0.
    QList<qint64> out = values.mid(0, count);
    while (out.size() < count) {
        out.append(0);
    }
    return out;
}

} // namespace tarnwick
