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

    // Records a finished work period for the task bound now, under a new id (see record).
    QCoro::Task<void> saveTomatoHistory(
        qint64 endTime, qint64 startTime, qint64 focusSeconds, TomatoType type);
    // Records a finished work period: nothing unless the seconds and both times are non-zero
    // and the start lies before the end. The record links to the request's task when it is
    // found (whatever its state); a task id that finds no task records no link. The request's id
    // makes it safe to ask again: a record already stored under it stays as it is, and only the
    // first time does the task get the seconds added to its focus time (not awaited: a refused
    // task update still leaves the record). A database failure ends the call with the error.
    QCoro::Task<void> record(FocusRecordRequest request);

private:
    TomatoService &m_service;
};

inline const Provider<TomatoOperations> tomatoOperationsProvider { [](ProviderContainer &) {
    return std::make_unique<TomatoOperations>(TomatoService::instance());
} };

} // namespace tarnwick
