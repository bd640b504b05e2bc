#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// A written summary of a date range (kind 2: a week): one row of table `Summary`. `content` is a
// rich-text document as JSON text; a summary is found again by its exact `startDate` and `endDate`.
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_SUMMARY_FIELDS(F)                  \
    F(RecordId, id,                   std::nullopt)  \
    F(QString,  summaryIndexId,       {})            \
    F(qint64,   summaryType,          2)             \
    F(QString,  title,                {})            \
    F(QString,  content,              {})            \
    F(qint64,   generateTime,         0)  /* ms */   \
    F(qint64,   startDate,            0)  /* ms */   \
    F(qint64,   endDate,              0)  /* ms */   \
    F(qint64,   trend,                0)             \
    F(qint64,   syncState,            0)             \
    F(qint64,   syncTime,             0)  /* ms */   \
    F(qint64,   uuid,                 0)             \
    F(qint64,   version,              0)             \
    F(qint64,   userId,               -1)            \
    F(qint64,   serverRev,            0)             \
    F(qint64,   lastModifiedBy,       0)             \
    F(QString,  lastModifiedDeviceId, {})            \
    F(qint64,   syncConflictState,    0)

struct Summary
{
    TARNWICK_SUMMARY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(Summary, TARNWICK_SUMMARY_FIELDS)
    TARNWICK_RECORD_MAP_FORM(Summary)
    TARNWICK_RECORD_COPY(Summary, TARNWICK_SUMMARY_FIELDS)
};

} // namespace tarnwick
