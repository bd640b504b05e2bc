#pragma once

#include "core/model/Trob.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// Adds and removes key-task marks with the upload hooks: an intent for a mark that names its id,
// and an upload request after every change.
class TrobService
{
public:
    static TrobService &instance();

    // The new row id.
    QCoro::Task<qint64> insert(Trob trob);
    // The rows changed or removed.
    QCoro::Task<int> remove(Trob trob);

private:
    TrobService() = default;
};

} // namespace tarnwick
