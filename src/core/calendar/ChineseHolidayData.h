#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace tarnwick {

// One day of the statutory-holiday reply: {"date": "yyyy-MM-dd", "name": text}.
struct ChineseHolidayItem
{
    QString date;
    QString name;

    QJsonObject toJson() const
    {
        return { { QStringLiteral("date"), date }, { QStringLiteral("name"), name } };
    }
    bool operator==(const ChineseHolidayItem &) const = default;
};

// The data of the reply to GET "/console/getChineseHoliday/v1".
struct ChineseHolidayData
{
    qint64 serverTime = 0;
    QString maxUpdateTime;
    QList<ChineseHolidayItem> holidays;
    QList<ChineseHolidayItem> workdays;

    static QJsonArray itemsToJson(const QList<ChineseHolidayItem> &items)
    {
        QJsonArray array;
        for (const ChineseHolidayItem &item : items) {
            array.append(item.toJson());
        }
        return array;
    }
};

} // namespace tarnwick
