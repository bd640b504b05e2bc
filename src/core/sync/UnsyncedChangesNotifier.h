#pragma once

#include "core/base/ClockTimer.h"
#include "core/base/Notifier.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// Whether the signed-in user has changes not yet uploaded (UnsentChanges), for the sync
// indicator. While anyone watches `changed` it asks at once and then once a second (each tick a
// new question, even when the last is still out), and changes only when the answer does. Nobody
// signed in reads as false. Once nobody watches, the ticking stops.
class UnsyncedChangesNotifier final : public Notifier<bool>
{
public:
    static constexpr qint64 kPollMs = 1000;

    UnsyncedChangesNotifier();

    // Asks once now (the ticks do this); completes with the answer applied.
    QCoro::Task<void> refresh();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void tick();

    ClockTimer m_poll;
};

} // namespace tarnwick
