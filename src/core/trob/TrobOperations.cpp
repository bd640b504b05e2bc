/*
 * Hands adding and removing marks on to TrobService; each coroutine finishes after the service's
 * own, dropping its result.
 */
#include "core/trob/TrobOperations.h"

namespace tarnwick {

QCoro::Task<void> TrobOperations::add(Trob trob)
{
    QCoro::Task<qint64> inserting = m_service.insert(std::move(trob));
    co_await inserting;
}

QCoro::Task<void> TrobOperations::remove(Trob trob)
{
    QCoro::Task<int> removing = m_service.remove(std::move(trob));
    co_await removing;
}

} // namespace tarnwick
