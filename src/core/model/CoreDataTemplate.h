#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// A task template: one row of table `Template`. `contentJson` is the JSON object text of the source
// item's fields, `tagTitlesJson` the JSON array text of its tag titles; neither is parsed here.
//
// Fields in declaration order (map keys and column names): kind, name, default.
#define TARNWICK_CORE_DATA_TEMPLATE_FIELDS(F)               \
    F(RecordId, id,                   std::nullopt)          \
    F(QString,  templateIndexId,      {})                    \
    F(qint64,   userId,               -1)                    \
    F(qint64,   type,                 1)                     \
    F(QString,  name,                 {})                    \
    F(QString,  title,                {})                    \
    F(QString,  contentJson,          QStringLiteral("{}"))  \
    F(QString,  tagTitlesJson,        QStringLiteral("[]"))  \
    F(qint64,   trend,                0)                     \
    F(qint64,   syncState,            0)                     \
    F(qint64,   syncTime,             0)  /* ms */           \
    F(qint64,   version,              0)                     \
    F(qint64,   deleteTime,           0)  /* ms */           \
    F(qint64,   serverRev,            0)                     \
    F(qint64,   lastModifiedBy,       0)                     \
    F(QString,  lastModifiedDeviceId, {})                    \
    F(qint64,   syncConflictState,    0)

struct CoreDataTemplate
{
    TARNWICK_CORE_DATA_TEMPLATE_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(CoreDataTemplate, TARNWICK_CORE_DATA_TEMPLATE_FIELDS)
    TARNWICK_RECORD_MAP_FORM(CoreDataTemplate)
    TARNWICK_RECORD_COPY(CoreDataTemplate, TARNWICK_CORE_DATA_TEMPLATE_FIELDS)

    // The title shown: `title` trimmed, else `name` trimmed, else "未命名模板".
    QString displayTitle() const;
};

} // namespace tarnwick
