#pragma once

#include "core/net/StatisticsDataTimeLengthDistributeList.h"
#include "core/shell/Hct.h"

#include <QList>
#include <QString>

namespace tarnwick {

// What the statistics charts show, as pure functions of the reply: the ranked items of the
// distribution with their colours, shares and bar fills, and every axis label and tool tip of the
// three bar charts. The widgets only draw these.
class StatisticsChartModel
{
public:
    struct RankedItem
    {
        QString title;
        qint64 focusLength = 0;
        // Position in the ranking (counting every item, shown or not) and its palette colour.
        int position = 0;
        Argb color = 0;
        // Percent of the total; 0 when the total is 0.
        double share = 0;
        // A pie section: at least 2 percent of a total above 0.
        bool inPie = false;
        // A row of the list: longer than 1 second.
        bool inList = false;
        // The filled part of the row's bar: the share as a fraction, at least 0.02.
        double fill = 0.02;
        // The section's title: the duration, empty below 2 seconds.
        QString pieTitle;
    };

    // The items longest first (equal lengths keep the reply's order).
    static QList<RankedItem> rankedItems(
        const QList<StatisticsDataTimeLengthDistributeList> &items, int colorStart);
    // "59.7%": one decimal.
    static QString shareText(double share);

    // The week-average chart: "35m" (whole minutes); "09:00"; "9:00-10:00\n平均专注：25m".
    static QString hourAxisLabel(double seconds);
    static QString hourBottomLabel(int hour);
    static QString hourToolTip(int hour, double seconds);
    // The month chart: hours with at most one decimal ("0.5h", "1h"), so a half hour never reads
    // as a whole one; the day number for odd days, nothing for even ones;
    // "2026年3月5日\n专注：1h0m".
    static QString monthAxisLabel(double seconds);
    static QString monthBottomLabel(int day);
    static QString monthToolTip(qint64 year, qint64 month, int day, double seconds);
    // The year chart: whole hours ("24h"); "3月"; "2026年3月\n专注：1h0m".
    static QString yearAxisLabel(double seconds);
    static QString yearBottomLabel(int month);
    static QString yearToolTip(qint64 year, int month, double seconds);

    // Text in an item's colour on `surface`: the colour itself where it reaches 4.5:1 there, else
    // the nearest tone of its hue that does (several palette colours are too pale for text on a
    // light card).
    static Argb textColorOn(Argb color, Argb surface);
    // The duration inside a pie section: white, or near-black on a section too pale for white.
    static Argb sectionLabelColor(Argb fill);

    // A reply's list as `count` values: cut or padded with zeros.
    static QList<qint64> fitted(const QList<qint64> &values, int count);
};

} // namespace tarnwick
