#pragma once

#include "core/model/Trob.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// Stamps key-task marks and writes them through TrobDao. Never queues upload intents; the
// service does.
class TrobRepository
{
public:
    static TrobRepository &instance();

    // Stores a new mark: its id (a new one when empty), the signed-in user as owner, an order
    // key after every mark, and a never-uploaded state. The new row id (0 when a mark with the
    // same id already exists and nothing was written).
    QCoro::Task<qint64> insert(Trob trob);
    // Removes the mark stored under its id: the row itself (and its queued mutation) while the
    // server cannot have it (see SyncLocalRemoval), else a
    // tombstone of the stored row for the upload. The rows changed or removed (0 when none is
    // stored).
    QCoro::Task<int> remove(Trob trob);

private:
    TrobRepository() = default;
};

} // namespace tarnwick
