#pragma once

#include "core/base/ClockTimer.h"
#include "core/base/EventBus.h"
#include "core/base/Notifier.h"
#include "core/model/Todo.h"

#include <QList>

namespace tarnwick {

class ProviderContainer;

// One completion the undo button can take back.
struct CompletedTaskInfo
{
    // The row as it was before the completion was written.
    Todo todo;
    // Epoch milliseconds at which the completion was announced here.
    qint64 receivedMs = 0;
};

// True while the workspace shows the undo button. Collects the completions announced on the
// event bus while the setting "setting_show_restore" is on; the button lives 5 s after the last
// of them, and pressing it reopens those announced less than 6 s before the press.
class UndoNotifier : public Notifier<bool>
{
    Q_OBJECT
public:
    static constexpr qint64 kShowMs = 5000;
    // An entry is taken back while its age in whole seconds is at most this.
    static constexpr qint64 kUndoWindowSeconds = 5;

    // Subscribes to the completions; starts hidden.
    UndoNotifier();

    void handleTaskComplete(const Todo &task);
    // Reopens the recent completions through the task operations of `container` (not waited
    // for) and hides the button.
    void handleUndo(ProviderContainer &container);

    const QList<CompletedTaskInfo> &entries() const { return m_entries; }

private:
    void hide();

    QList<CompletedTaskInfo> m_entries;
    ClockTimer m_hideTimer;
    EventSubscription m_subscription;
};

} // namespace tarnwick
