#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// A tag: one row of table `Tag`; `title` is unique over the whole table.
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_TAG_FIELDS(F)                      \
    F(RecordId, id,                   std::nullopt)  \
    F(QString,  tagIndexId,           {})            \
    F(QString,  title,                {})            \
    F(QString,  color,                {})            \
    F(qint64,   trend,                0)             \
    F(qint64,   syncState,            0)             \
    F(qint64,   syncTime,             0)  /* ms */   \
    F(qint64,   uuid,                 0)             \
    F(qint64,   version,              0)             \
    F(qint64,   userId,               -1)            \
    F(qint64,   top,                  0)             \
    F(qint64,   expanded,             0)             \
    F(QString,  parentIndexId,        {})            \
    F(qint64,   serverRev,            0)             \
    F(qint64,   lastModifiedBy,       0)             \
    F(QString,  lastModifiedDeviceId, {})            \
    F(qint64,   syncConflictState,    0)

struct Tag
{
    TARNWICK_TAG_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(Tag, TARNWICK_TAG_FIELDS)
    TARNWICK_RECORD_MAP_FORM(Tag)
    TARNWICK_RECORD_COPY(Tag, TARNWICK_TAG_FIELDS)
};

} // namespace tarnwick
