#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// A category: one row of table `Category`. An empty `parentIndexId` makes it a root; `color` is an
// ARGB hex text kept exactly as stored (never parsed or normalised here).
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_CATEGORY_ENTITY_FIELDS(F)          \
    F(RecordId, id,                   std::nullopt)  \
    F(QString,  categoryIndexId,      {})            \
    F(QString,  parentIndexId,        {})            \
    F(QString,  color,                {})            \
    F(QString,  title,                {})            \
    F(qint64,   expanded,             0)             \
    F(qint64,   trend,                0)             \
    F(qint64,   syncState,            0)             \
    F(qint64,   syncTime,             0)  /* ms */   \
    F(qint64,   uuid,                 0)             \
    F(qint64,   version,              0)             \
    F(qint64,   userId,               -1)            \
    F(qint64,   ownerId,              -1)            \
    F(qint64,   type,                 1)             \
    F(qint64,   viewMode,             1)             \
    F(qint64,   isSample,             0)             \
    F(qint64,   top,                  0)             \
    F(qint64,   archived,             0)             \
    F(qint64,   archivedTime,         0)  /* ms */   \
    F(qint64,   deleteTime,           0)  /* ms */   \
    F(qint64,   topTrend,             0)             \
    F(qint64,   serverRev,            0)             \
    F(qint64,   lastModifiedBy,       0)             \
    F(QString,  lastModifiedDeviceId, {})            \
    F(qint64,   syncConflictState,    0)

struct CategoryEntity
{
    TARNWICK_CATEGORY_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(CategoryEntity, TARNWICK_CATEGORY_ENTITY_FIELDS)
    TARNWICK_RECORD_MAP_FORM(CategoryEntity)
    TARNWICK_RECORD_COPY(CategoryEntity, TARNWICK_CATEGORY_ENTITY_FIELDS)
};

} // namespace tarnwick
