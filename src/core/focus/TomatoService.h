#pragma once

#include "core/model/Tomato.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// Writes focus records with their upload hooks.
class TomatoService
{
public:
    static TomatoService &instance();

    // Completes the record (a new id when it has none; the signed-in owner, sync time, version and
    // device where it has none), inserts it (a record with an id already present is left out),
    // queues its upload and asks for an upload run. The new row id, 0 when the id was present.
    QCoro::Task<qint64> insert(Tomato tomato);

private:
    TomatoService() = default;
};

} // namespace tarnwick
