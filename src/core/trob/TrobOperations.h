#pragma once

#include "core/base/ProviderContainer.h"
#include "core/model/Trob.h"
#include "core/trob/TrobService.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// What pages call to add and remove key-task marks. Callers start these and do not wait.
class TrobOperations
{
public:
    explicit TrobOperations(TrobService &service)
        : m_service(service)
    {
    }

    // Marks the task of `trob` for its period (built with an empty id and the period's start).
    QCoro::Task<void> add(Trob trob);
    // Removes the mark with the id of `trob`.
    QCoro::Task<void> remove(Trob trob);

private:
    TrobService &m_service;
};

inline const Provider<TrobOperations> trobOperationProvider { [](ProviderContainer &) {
    return std::make_unique<TrobOperations>(TrobService::instance());
} };

} // namespace tarnwick
