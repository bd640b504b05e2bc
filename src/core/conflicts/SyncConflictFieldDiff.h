#pragma once

#include "core/conflicts/SyncConflictFieldDisplayStyle.h"

#include <QJsonValue>
#include <QString>

namespace tarnwick {

// One field in which this device's version of a record and the server's differ, with what the
// conflict dialog shows for either side.
struct SyncConflictFieldDiff
{
    // The snapshot key, or a composite of a task ("date", "time", …) or of a task–tag link
    // ("relation").
    QString field;
    QJsonValue localValue;
    QJsonValue serverValue;
    SyncConflictFieldDisplayStyle style = SyncConflictFieldDisplayStyle::fullValue;

    bool operator==(const SyncConflictFieldDiff &) const = default;
};

} // namespace tarnwick
