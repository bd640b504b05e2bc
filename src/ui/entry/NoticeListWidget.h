#pragma once

#include "core/entry/ReminderListState.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarnwick {

// The reminder list of a task: "不提醒", the preset and selected values, "自定义", the recently
// used custom values and the strong reminder. Every change of the selection reaches the change
// callback at once with the whole list, in the order of selection.
class NoticeListWidget : public QWidget
{
    Q_OBJECT
public:
    NoticeListWidget(TodoNoticeType type, bool strongReminder, QList<qint64> values,
        std::function<void(const QList<qint64> &)> onChanged, QWidget *parent = nullptr);

    const ReminderListState &state() const { return m_state; }
    // What "自定义" does after its sheet was confirmed with `minutes` on the wheel.
    void confirmCustom(qint64 minutes);

private:
    void rebuild();
    void report();
    void openCustom();

    ReminderListState m_state;
    std::function<void(const QList<qint64> &)> m_onChanged;
    QVBoxLayout *m_rows;
};

} // namespace tarnwick
