#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// One task, memo or note (`type`, see CoreDataType): one row of table `Todo`. Sub-tasks name their
// parent by `parentIndexId`; the instances of a repeating task share `groupIndexId`.
//
// JSON texts, stored and compared as text and never parsed here: `subImages` (image addresses),
// `todoNoticeList` (reminders in ms), `selectedWeeks` / `selectedMonths` (integers, written without
// spaces: [1,3,5]), `nextRepeatDates` ("2025-03-07" texts). A date is absent when `dateYear` is 0, a
// time of day when `timeHour` is -1.
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_TODO_FIELDS(F)                                \
    F(RecordId, id,                      std::nullopt)          \
    F(QString,  todoIndexId,             {})                    \
    F(QString,  parentIndexId,           {})                    \
    F(QString,  groupIndexId,            {})                    \
    F(QString,  categoryIndexId,         {})                    \
    F(qint64,   importantLevel,          0)                     \
    F(qint64,   generateTime,            0)  /* ms */           \
    F(qint64,   completeTime,            0)  /* ms */           \
    F(qint64,   trend,                   0)                     \
    F(qint64,   focusLength,             0)  /* s */            \
    F(QString,  title,                   {})                    \
    F(QString,  content,                 {})                    \
    F(QString,  subImages,               QStringLiteral("[]"))  \
    F(QString,  todoNoticeList,          QStringLiteral("[]"))  \
    F(qint64,   complete,                0)                     \
    F(qint64,   dateYear,                0)                     \
    F(qint64,   dateMonth,               0)                     \
    F(qint64,   dateDay,                 0)                     \
    F(qint64,   timeHour,                -1)                    \
    F(qint64,   timeMinute,              -1)                    \
    F(qint64,   dateYear2,               0)                     \
    F(qint64,   dateMonth2,              0)                     \
    F(qint64,   dateDay2,                0)                     \
    F(qint64,   timeHour2,               -1)                    \
    F(qint64,   timeMinute2,             -1)                    \
    F(qint64,   hasSubTodos,             0)                     \
    F(qint64,   repeatMode,              0)                     \
    F(qint64,   lunarMode,               0)                     \
    F(qint64,   endMode,                 0)                     \
    F(qint64,   endCount,                2)                     \
    F(qint64,   number,                  1)                     \
    F(qint64,   endDateYear,             0)                     \
    F(qint64,   endDateMonth,            0)                     \
    F(qint64,   endDateDay,              0)                     \
    F(qint64,   festivalMode,            0)                     \
    F(qint64,   workMode,                0)                     \
    F(QString,  selectedWeeks,           QStringLiteral("[]"))  \
    F(QString,  selectedMonths,          QStringLiteral("[]"))  \
    F(qint64,   selectedYearsMonth,      0)                     \
    F(qint64,   selectedYearsDay,        0)                     \
    F(qint64,   selectedYearsMonthLunar, 0)                     \
    F(qint64,   selectedYearsDayLunar,   0)                     \
    F(qint64,   expanded,                0)                     \
    F(qint64,   isAllDay,                0)                     \
    F(qint64,   isPeriod,                0)                     \
    F(qint64,   repeatPeriod,            1)                     \
    F(qint64,   isJumpWeekends,          0)                     \
    F(qint64,   syncState,               0)                     \
    F(qint64,   syncTime,                0)  /* ms */           \
    F(qint64,   uuid,                    0)                     \
    F(qint64,   version,                 0)                     \
    F(qint64,   userId,                  -1)                    \
    F(qint64,   ownerId,                 -1)                    \
    F(qint64,   powerfulNotice,          0)                     \
    F(qint64,   timeZoneMode,            0)                     \
    F(qint64,   timeZone,                8)                     \
    F(qint64,   type,                    1)                     \
    F(qint64,   top,                     0)                     \
    F(qint64,   archived,                0)                     \
    F(qint64,   archivedTime,            0)  /* ms */           \
    F(qint64,   deleteTime,              0)  /* ms */           \
    F(qint64,   isSample,                0)                     \
    F(qint64,   topTrend,                0)                     \
    F(qint64,   deprecated,              0)                     \
    F(qint64,   deprecatedTime,          0)  /* ms */           \
    F(QString,  nextRepeatDates,         QStringLiteral("[]"))  \
    F(qint64,   serverRev,               0)                     \
    F(qint64,   lastModifiedBy,          0)                     \
    F(QString,  lastModifiedDeviceId,    {})                    \
    F(qint64,   syncConflictState,       0)                     \
    F(qint64,   assignedToUserId,        0)                     \
    F(qint64,   assignedByUserId,        0)                     \
    F(qint64,   assignedTime,            0)  /* ms */

// Modes, flags and kinds are plain qint64 members, so the compiler accepts any number in them;
// enumFromStored and enumFromStoredOr are the way back to an enum value, for example `type` 2 to
// CoreDataType::memo. A default-constructed task has `type` 1, no row id, `userId` -1, no date and
// no time of day. The hour needs -1 for "absent" because 0 is a real hour, midnight, whereas no
// date needs year 0. Most times are in ms but `focusLength` is in seconds, so convert before
// combining them.
struct Todo
{
    TARNWICK_TODO_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(Todo, TARNWICK_TODO_FIELDS)
    TARNWICK_RECORD_MAP_FORM(Todo)
    TARNWICK_RECORD_COPY(Todo, TARNWICK_TODO_FIELDS)
};

} // namespace tarnwick
