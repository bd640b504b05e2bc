#pragma once

#include "core/model/Record.h"

#include <QStringList>

namespace tarnwick {

// The filter of a task-tag link query: the account's links whose task, tag and `syncState` are
// among the given ones; an empty list sets no condition. A plain holder: no equality or text form
// of its own.
struct TodoTagQueryDTO
{
    Required<qint64> userId;
    QStringList todoIndexIdList = {};
    QStringList tagIndexIdList = {};
    QList<qint64> syncStateList = {};
};

} // namespace tarnwick
