#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// One recorded focus period: one row of table `Tomato`. `tomatoType` 1 count-down, 2 count-up;
// `todoIndexId` is empty when the timer was bound to no task.
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_TOMATO_FIELDS(F)                   \
    F(RecordId, id,                   std::nullopt)  \
    F(QString,  tomatoIndexId,        {})            \
    F(QString,  todoIndexId,          {})            \
    F(qint64,   tomatoType,           1)             \
    F(qint64,   completeType,         1)             \
    F(qint64,   focusLength,          0)  /* s */    \
    F(qint64,   startTime,            0)  /* ms */   \
    F(qint64,   endTime,              0)  /* ms */   \
    F(qint64,   syncState,            0)             \
    F(qint64,   userId,               -1)            \
    F(qint64,   syncTime,             0)  /* ms */   \
    F(qint64,   version,              0)             \
    F(qint64,   serverRev,            0)             \
    F(qint64,   lastModifiedBy,       0)             \
    F(QString,  lastModifiedDeviceId, {})            \
    F(qint64,   syncConflictState,    0)

struct Tomato
{
    TARNWICK_TOMATO_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(Tomato, TARNWICK_TOMATO_FIELDS)
    TARNWICK_RECORD_MAP_FORM(Tomato)
    TARNWICK_RECORD_COPY(Tomato, TARNWICK_TOMATO_FIELDS)
};

} // namespace tarnwick
