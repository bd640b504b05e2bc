#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// The link of one task to one tag: one row of table `TodoTag`.
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_TODO_TAG_FIELDS(F)                 \
    F(RecordId, id,                   std::nullopt)  \
    F(QString,  todoTagIndexId,       {})            \
    F(QString,  todoIndexId,          {})            \
    F(QString,  tagIndexId,           {})            \
    F(qint64,   syncState,            0)             \
    F(qint64,   syncTime,             0)  /* ms */   \
    F(qint64,   uuid,                 0)             \
    F(qint64,   version,              0)             \
    F(qint64,   userId,               -1)            \
    F(qint64,   serverRev,            0)             \
    F(qint64,   lastModifiedBy,       0)             \
    F(QString,  lastModifiedDeviceId, {})            \
    F(qint64,   syncConflictState,    0)

struct TodoTag
{
    TARNWICK_TODO_TAG_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(TodoTag, TARNWICK_TODO_TAG_FIELDS)
    TARNWICK_RECORD_MAP_FORM(TodoTag)
    TARNWICK_RECORD_COPY(TodoTag, TARNWICK_TODO_TAG_FIELDS)
};

} // namespace tarnwick
