#pragma once

#include "core/entry/ReminderValue.h"

namespace tarnwick {

// What the reminder list shows and how its rows change the selection, without widgets. The list
// reports the whole selection, in the order of selection, after every change.
class ReminderListState
{
public:
    struct Row
    {
        enum class Kind { none, value, custom, recentHeading, recent, strong };
        Kind kind;
        QString title;
        QString subtitle;
        qint64 value = 0;
        bool selected = false;
    };

    // `now` fixes the presets for as long as the list is shown.
    ReminderListState(TodoNoticeType type, bool strongReminder, QList<qint64> selected, const QDateTime &now);

    TodoNoticeType type() const { return m_type; }
    const QList<qint64> &selected() const { return m_selected; }
    const QList<qint64> &presets() const { return m_presets; }
    // The rows top to bottom; the recent section is read from the store on every call.
    QList<Row> rows() const;

    // "不提醒": nothing selected.
    void selectNone();
    // A value row: a selected value leaves the selection, another one joins it at the end.
    void toggleValue(qint64 value);
    // A recent row: its value joins the selection unless it is selected already.
    void addRecent(qint64 value);
    // The custom sheet confirmed `minutes` (the wheel's days × 1440 + hours × 60 + minutes): the
    // value joins the selection unless selected and becomes the first recently used value.
    QCoro::Task<void> confirmCustom(qint64 minutes);

private:
    TodoNoticeType m_type;
    bool m_strongReminder;
    QList<qint64> m_selected;
    QList<qint64> m_openedWith;
    QList<qint64> m_presets;
};

} // namespace tarnwick
