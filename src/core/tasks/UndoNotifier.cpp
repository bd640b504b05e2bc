/*
 * Holds the completions that can still be undone and drives the undo button's visible state. Each
 * TaskCompletedEvent adds an entry and restarts a single hide timer. A press filters the entries
 * by age, starts the reset without waiting for it and hides the button; hiding, by press or
 * timeout, also empties the list.
 */
#include "core/tasks/UndoNotifier.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/TaskCompletedEvent.h"

namespace tarnwick {

namespace {

// Read from the store on every completion, so switching it off takes effect at the next one.
bool showRestore()
{
    return SpUtil::getBool(QStringLiteral("setting_show_restore"), true);
}

// The rows are taken by value because the coroutine can outlive the caller's list. Failures end
// here, since the caller drops the returned task and would not see them.
QCoro::Task<void> resetDetached(CoreDataOperations *operations, QList<Todo> rows)
{
    try {
        QCoro::Task<void> resetting = operations->resetCompleteList(std::move(rows));
        co_await resetting;
    } catch (const std::exception &error) {
        // The button is already gone; the rows simply stay completed.
        LogUtil::e(QStringLiteral("撤销完成失败: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        LogUtil::e(QStringLiteral("撤销完成失败"));
    }
}

} // namespace

UndoNotifier::UndoNotifier()
    : Notifier<bool>(false)
{
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &ClockTimer::timeout, this, &UndoNotifier::hide);
    m_subscription = eventBus().subscribe<TaskCompletedEvent>(
        this, [this](const TaskCompletedEvent &event) { handleTaskComplete(event.todo); });
}

void UndoNotifier::handleTaskComplete(const Todo &task)
{
    if (!showRestore()) {
        return;
    }
    // Restarting also prolongs the button for older entries, so handleUndo checks each age itself:
    // with completions at 0 s and 4 s, a press at 8 s reopens the second alone.
    m_hideTimer.stop();
    m_entries.append(CompletedTaskInfo { task, Clock::instance().nowMs() });
    set(true);
    m_hideTimer.start(kShowMs);
}

void UndoNotifier::handleUndo(ProviderContainer &container)
{
    if (m_entries.isEmpty()) {
        return;
    }
    const qint64 now = Clock::instance().nowMs();
    QList<Todo> rows;
    for (const CompletedTaskInfo &entry : std::as_const(m_entries)) {
        // Whole seconds, truncated: 5.9 s still counts, 6 s does not.
        if ((now - entry.receivedMs) / 1000 > kUndoWindowSeconds) {
            continue;
        }
        rows.append(entry.todo);
    }
    CoreDataOperations &operations = container.read(coreDataOperationsProvider);
    resetDetached(&operations, std::move(rows));
    hide();
}

void UndoNotifier::hide()
{
    m_hideTimer.stop();
    m_entries.clear();
    set(false);
}

} // namespace tarnwick
