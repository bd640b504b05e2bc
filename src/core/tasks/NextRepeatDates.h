#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// The text form of a task's precomputed repeat dates (`nextRepeatDates`): a JSON array of
// "yyyy-MM-dd" texts without spaces, "[]" when empty; an empty text reads as "[]".
class NextRepeatDates
{
public:
    static constexpr int kCount = 10;

    // "2025-03-08": the year as a plain number, month and day with two digits.
    static QString formatDate(const QDate &date);
    // ["2025-03-08","2025-03-09"] as compact JSON text.
    static QString toJsonText(const QStringList &dates);
    // The number of elements of a stored text; none when it is not a JSON array.
    static std::optional<int> count(const QString &text);
};

} // namespace tarnwick
