/*
 * Keeps a flag telling whether the signed-in user has unsent records, and polls for it only while
 * something listens to the changed signal. Connecting starts the timer and asks at once; tick()
 * asks again or, with no listener left, stops the timer.
 */
#include "core/sync/UnsyncedChangesNotifier.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/sync/UnsentChanges.h"

#include <QMetaMethod>
#include <QPointer>

namespace tarnwick {

UnsyncedChangesNotifier::UnsyncedChangesNotifier()
    : Notifier<bool>(false)
{
    m_poll.setInterval(kPollMs);
    QObject::connect(&m_poll, &ClockTimer::timeout, this, [this] { tick(); });
}

void UnsyncedChangesNotifier::connectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&NotifierBase::changed) || m_poll.isActive()) {
        return;
    }
    m_poll.start();
    refresh();
}

void UnsyncedChangesNotifier::tick()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&NotifierBase::changed))) {
        m_poll.stop();
        return;
    }
    refresh();
}

QCoro::Task<void> UnsyncedChangesNotifier::refresh()
{
    // The notifier may be destroyed during the query, so after the wait its members are reached
    // only through this pointer, once it has been checked.
    QPointer<UnsyncedChangesNotifier> self(this);
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    bool unsent = false;
    if (userId >= 1) {
        try {
            QCoro::Task<bool> query = UnsentChanges::any(userId);
            unsent = co_await query;
        } catch (const std::exception &e) {
            LogUtil::w(QStringLiteral("sync pending indicator query failed: ") + QString::fromUtf8(e.what()));
            // A failed query leaves the last known value in place, and the next tick tries again.
            co_return;
        }
    }
    if (!self) {
        co_return;
    }
    if (self->set(unsent)) {
        LogUtil::d(QStringLiteral("sync pending indicator emit: userId=") + QString::number(userId)
            + QStringLiteral(", hasUnsyncedChanges=")
            + (unsent ? QStringLiteral("true") : QStringLiteral("false")));
    }
}

} // namespace tarnwick
