#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// One day of the statutory-holiday reply: {"date": "yyyy-MM-dd", "name": text}.
// clang-format off
#define TARNWICK_CHINESE_HOLIDAY_ITEM_FIELDS(F)  \
    F(QString, date, {})                         \
    F(QString, name, {})
// clang-format on

struct ChineseHolidayItem
{
    TARNWICK_CHINESE_HOLIDAY_ITEM_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(ChineseHolidayItem, TARNWICK_CHINESE_HOLIDAY_ITEM_FIELDS)
};

// The data of the reply to GET "/console/getChineseHoliday/v1": days off and the weekend days
// that are working days. `maxUpdateTime` versions the calendar data.
// clang-format off
#define TARNWICK_CHINESE_HOLIDAY_DATA_FIELDS(F)          \
    F(qint64,                    serverTime,    0)       \
    F(QString,                   maxUpdateTime, {})      \
    F(QList<ChineseHolidayItem>, holidays,      {})      \
    F(QList<ChineseHolidayItem>, workdays,      {})
// clang-format on

struct ChineseHolidayData
{
    TARNWICK_CHINESE_HOLIDAY_DATA_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(ChineseHolidayData, TARNWICK_CHINESE_HOLIDAY_DATA_FIELDS)

    static QJsonArray itemsToJson(const QList<ChineseHolidayItem> &items)
    {
        return replydetail::encodeValue(items).toArray();
    }
};

} // namespace tarnwick
