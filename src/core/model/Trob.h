#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// A key-task mark of one task for one period: one row of table `Trob`. `trobType`: 1 day, 2 week,
// 3 month, 4 season, 5 year, 6 life (0 when written from the overdue tab). `startDate` is the local
// date-time text of the period's first moment, "2025-04-01 00:00:00.000".
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_TROB_FIELDS(F)                     \
    F(RecordId, id,                   std::nullopt)  \
    F(QString,  trobIndexId,          {})            \
    F(QString,  todoIndexId,          {})            \
    F(qint64,   trobType,             1)             \
    F(QString,  startDate,            {})            \
    F(qint64,   trend,                0)             \
    F(qint64,   syncState,            0)             \
    F(qint64,   syncTime,             0)  /* ms */   \
    F(qint64,   uuid,                 0)             \
    F(qint64,   version,              0)             \
    F(qint64,   userId,               -1)            \
    F(qint64,   isSample,             0)             \
    F(qint64,   serverRev,            0)             \
    F(qint64,   lastModifiedBy,       0)             \
    F(QString,  lastModifiedDeviceId, {})            \
    F(qint64,   syncConflictState,    0)

struct Trob
{
    TARNWICK_TROB_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(Trob, TARNWICK_TROB_FIELDS)
    TARNWICK_RECORD_MAP_FORM(Trob)
    TARNWICK_RECORD_COPY(Trob, TARNWICK_TROB_FIELDS)
};

} // namespace tarnwick
