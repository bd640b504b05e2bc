/*
 * Pins the text form, stored number, position and label of six enums, and the way back from a
 * stored number to a value. The first test turns each enum into one line per value and compares
 * whole lists, so an added, removed or reordered value fails as well as a renumbered one.
 */
#include "core/model/CalendarMode.h"
#include "core/model/CoreDataType.h"
#include "core/model/PeriodType.h"
#include "core/model/RepeatEndMode.h"
#include "core/model/RepeatFestivalMode.h"
#include "core/model/RepeatWorkMode.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// Gives one line per value in entry order, such as "CoreDataType.memo=2@1 小记": stored number 2,
// position 1. The two numbers are shown separately because CoreDataType is stored from 1 while
// positions start at 0.
template <typename E> QStringList describe()
{
    QStringList out;
    for (const auto &entry : enumEntries<E>()) {
        out << QStringLiteral("%1=%2@%3 %4")
                   .arg(enumToString(entry.value))
                   .arg(storedNumber(entry.value))
                   .arg(enumPosition(entry.value))
                   .arg(enumLabel(entry.value));
    }
    return out;
}

} // namespace

// Every value's text form, stored number, position and label.
TEST(StoredEnum, ValuesNumbersAndTextForms)
{
    const struct
    {
        QStringList actual;
        QStringList expected;
    } cases[] = {
        {describe<CoreDataType>(),
         {"CoreDataType.todo=1@0 待办", "CoreDataType.memo=2@1 小记", "CoreDataType.note=3@2 笔记"}},
        {describe<PeriodType>(), {"PeriodType.singleDate=0@0 日期", "PeriodType.period=1@1 时段"}},
        {describe<CalendarMode>(), {"CalendarMode.solar=0@0 公历", "CalendarMode.lunar=1@1 农历"}},
        {describe<RepeatEndMode>(),
         {"RepeatEndMode.none=0@0 永久", "RepeatEndMode.count=1@1 次数", "RepeatEndMode.date=2@2 日期"}},
        {describe<RepeatFestivalMode>(),
         {"RepeatFestivalMode.none=0@0 不处理", "RepeatFestivalMode.repeat=1@1 包含",
          "RepeatFestivalMode.noRepeat=2@2 跳过"}},
        {describe<RepeatWorkMode>(),
         {"RepeatWorkMode.none=0@0 不处理", "RepeatWorkMode.repeat=1@1 包含", "RepeatWorkMode.noRepeat=2@2 跳过"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// Stored numbers read back to values; numbers naming no value give nothing, or the fallback asked for.
TEST(StoredEnum, FromStoredNumbers)
{
    EXPECT_EQ(enumFromStored<CoreDataType>(2), CoreDataType::memo);
    // CoreDataType is stored as 1 to 3, so 0 and 4 are the nearest numbers outside its range.
    EXPECT_EQ(enumFromStored<CoreDataType>(0), std::nullopt);
    EXPECT_EQ(enumFromStored<CoreDataType>(4), std::nullopt);
    EXPECT_EQ(enumFromStored<RepeatEndMode>(2), RepeatEndMode::date);
    EXPECT_EQ(storedNumber(RepeatEndMode::date), 2);
    EXPECT_EQ(enumFromStored<RepeatEndMode>(3), std::nullopt);
    // The enum type is deduced from the fallback here, so no template argument is needed.
    EXPECT_EQ(enumFromStoredOr(3, RepeatEndMode::none), RepeatEndMode::none);
    EXPECT_EQ(enumFromStoredOr(-1, CalendarMode::solar), CalendarMode::solar);
}
