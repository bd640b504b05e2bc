#pragma once

#include <QtGlobal>

namespace tarnwick {

// The process-wide sync epoch: every upload or download run takes the value at its start and
// stops at its next step once it has changed. Sign-out raises it before it touches any data, so
// no run of the old user writes after that point.
class SyncEpoch
{
public:
    static qint64 syncEpoch();
    // Raises the epoch by one and yields the new value.
    static qint64 raise();
};

} // namespace tarnwick
