#pragma once

#include "core/net/StatisticsDataEntity.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace tarnwick {

// What the statistics page has chosen and received: the day of the day card, the range and
// grouping of the distribution, the month and year of the two calendar charts, the chart maxima,
// the palette offset and the last reply. Pure data with the moves and labels the page's controls
// use, so they are tested without widgets.
//
// Every fetch takes a number (`beginRequest`); a reply is taken only when it answers the latest
// fetch, so replies arriving out of order never put another period's figures under the labels.
struct StatisticsSettingPageState
{
    qint64 focusAndThingsYear = 0;
    qint64 focusAndThingsMonth = 0;
    qint64 focusAndThingsDay = 0;
    qint64 timeLengthDistributeFromYear = 0;
    qint64 timeLengthDistributeFromMonth = 0;
    qint64 timeLengthDistributeFromDay = 0;
    qint64 timeLengthDistributeToYear = 0;
    qint64 timeLengthDistributeToMonth = 0;
    qint64 timeLengthDistributeToDay = 0;
    qint64 monthTimeDistributeYear = 0;
    qint64 monthTimeDistributeMonth = 0;
    qint64 yearTimeDistributeYear = 0;
    // 0 by task, 1 by category, 2 by tag.
    qint64 timeLengthDistributeType = 0;
    // Upper ends of the week-average, month and year charts (seconds); 0 before the first reply.
    qint64 hourMaxY = 0;
    qint64 monthMaxY = 0;
    qint64 yearMaxY = 0;
    // Offset into the 20 colours of the distribution card.
    int colorStart = 0;
    std::optional<StatisticsDataEntity> statisticsData;

    // The page as it opens at `now`: the day card today, the range from the day 7 × 24 hours
    // before to today, this month, this year, grouping by task.
    static StatisticsSettingPageState initial(const QDateTime &now, int colorStart);

    QDate day() const;
    QDate rangeFrom() const;
    QDate rangeTo() const;
    void setDay(const QDate &day);
    void setRange(const QDate &from, const QDate &to);
    void setMonth(qint64 year, qint64 month);

    // The day card's day moves by `step` calendar days.
    void moveFocusTime(int step);
    // The month card's month moves by one, across years; any step but 1 or −1 throws
    // std::invalid_argument("只能1或-1") and changes nothing.
    void moveMonthFocusTime(int step);
    void moveYearFocusTime(int step);

    // The 13 query fields of the statistics request, each named as its state field.
    QJsonObject queryParams() const;

    // Numbers the next fetch; the reply of that fetch is taken by `acceptReply` only while no
    // later fetch has begun.
    quint64 beginRequest() { return ++m_latestRequest; }
    bool isLatest(quint64 request) const { return request == m_latestRequest; }
    // Takes the reply of fetch `request` and the chart maxima it gives: false (nothing changed)
    // when a later fetch has begun since.
    bool acceptReply(quint64 request, const StatisticsDataEntity &reply);

    // The month chart's upper end: the largest day, rounded up to a multiple of 21600 s, within
    // 21600..86400. The year chart's: rounded up to 86400 s, within 86400..2678400.
    static qint64 monthMaxYOf(const QList<qint64> &monthLengthList);
    static qint64 yearMaxYOf(const QList<qint64> &yearLengthList);

    // "今天"; "MM-dd" in the current year; "yyyy-MM-dd" otherwise.
    static QString getDayFocusName(const QDate &day, const QDate &today);
    // The first day as above; with " ~ " and the last day when they differ.
    static QString getTypeLengthName(const QDate &from, const QDate &to, const QDate &today);
    // "本月"; "3月" in the current year; "2025年12月" otherwise.
    static QString getMonthFocusName(qint64 year, qint64 month, const QDate &today);
    // "今年"; "2025年" otherwise.
    static QString getYearFocusName(qint64 year, const QDate &today);

private:
    quint64 m_latestRequest = 0;
};

} // namespace tarnwick
