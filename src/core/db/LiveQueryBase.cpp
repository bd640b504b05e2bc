/*
 * Counts change events in m_pendingRuns and lets a single drain() loop work them off, one
 * runOnce() each.
 */
#include "core/db/LiveQueryBase.h"

#include <QPointer>

namespace tarnwick {

LiveQueryBase::LiveQueryBase(QList<ChangeHub::Table> tables)
    : m_tables(std::move(tables))
{
}

LiveQueryBase::~LiveQueryBase()
{
    for (const auto &connection : std::as_const(m_connections)) {
        QObject::disconnect(connection);
    }
}

void LiveQueryBase::startListening()
{
    if (m_listening) {
        return;
    }
    m_listening = true;
    // Subscribe first: an event sent while the first run is under way leads to one more run.
    m_connections += ChangeHub::instance().subscribe(m_tables, this, [this] { onChange(); });
    // No drain() can be under way yet, as onChange() ignores events before listening starts.
    ++m_pendingRuns;
    drain();
}

void LiveQueryBase::onChange()
{
    if (!m_listening) {
        return;
    }
    ++m_pendingRuns;
    // A running drain() sees the raised count itself; a second loop would overlap runs.
    if (!m_running) {
        drain();
    }
}

QCoro::Task<void> LiveQueryBase::drain()
{
    QPointer<LiveQueryBase> guard(this);
    m_running = true;
    while (m_pendingRuns > 0) {
        --m_pendingRuns;
        co_await runOnce();
        // A listener may have destroyed this object during the run, so no member may be touched.
        if (!guard) {
            co_return;
        }
    }
    m_running = false;
}

} // namespace tarnwick
