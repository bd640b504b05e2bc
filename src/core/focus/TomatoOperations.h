#pragma once

#include "core/base/ProviderContainer.h"
#include "core/focus/TomatoService.h"
#include "core/focus/TomatoState.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// What the focus timer calls to record focus periods.
class TomatoOperations
{
public:
    explicit TomatoOperations(TomatoService &service)
        : m_service(service)
    {
    }

    // Inserts a focus record; the new row id.
    QCoro::Task<qint64> add(Tomato tomato);

    // Records a finished work period: nothing unless the seconds and both times are non-zero
    // and the start lies before the end. The bound task (found whatever its state) gets the
    // seconds added to its focus time (not awaited: a refused task update still leaves the
    // record), and the record links to it; a bound id that finds no task records no link.
    QCoro::Task<void> saveTomatoHistory(
        qint64 endTime, qint64 startTime, qint64 focusSeconds, TomatoType type);

private:
    TomatoService &m_service;
};

inline const Provider<TomatoOperations> tomatoOperationsProvider { [](ProviderContainer &) {
    return std::make_unique<TomatoOperations>(TomatoService::instance());
} };

} // namespace tarnwick
