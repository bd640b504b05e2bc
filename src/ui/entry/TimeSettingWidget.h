#pragma once

#include "core/entry/TimeSettingState.h"
#include "core/model/Todo.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

namespace tarnwick {

class InputtingCoreDataNotifier;
class ModalLayer;
class MonthCalendarWidget;
class MyToggleSwitch;
class MySwitch;
class TimeSettingItemWidget;

// The sheet in which the user sets the date, the time of day or a period, the reminders and the
// repeat rule of one task. It works on its own copy of the task and hands the result back on
// confirm (`onSave`) or "清除" (`onClear`), always after the sheet has closed; it writes nothing
// itself. Closing it while reminder changes are unsaved asks first ("提醒未保存").
//
// Opened for the entry panel's pending entry, the date and time picked in it also reach the
// pending entry at once (as hand-made choices); opened for an existing task, the pending entry is
// never touched.
class TimeSettingWidget : public QWidget
{
    Q_OBJECT
public:
    using OnSave = std::function<void(const Todo &)>;
    using OnClear = std::function<void()>;

    // `pendingEntry`: the entry panel's pending entry when the sheet edits it; nullptr otherwise.
    TimeSettingWidget(const Todo &todo, OnSave onSave, OnClear onClear,
        InputtingCoreDataNotifier *pendingEntry = nullptr, QWidget *parent = nullptr);

    // Shows the sheet for `todo` on the nearest modal host of `context`.
    static ModalLayer *showSheet(QWidget *context, const Todo &todo, OnSave onSave, OnClear onClear,
        InputtingCoreDataNotifier *pendingEntry = nullptr);
    // Shows the sheet for the entry panel's pending entry: confirming copies the date, time,
    // reminder and repeat fields into it as a hand-made choice, "清除" clears them.
    static ModalLayer *showForPendingEntry(QWidget *context);

    const TimeSettingState &state() const { return m_state; }

    // The header's confirm button (also the quick choices).
    void saveAndPop();
    // The header's close button: asks first when reminder changes are unsaved.
    void tryClose();

private:
    QWidget *buildHeader();
    QWidget *buildDatePage();
    QWidget *buildPeriodPage();
    QWidget *buildCard();
    void refresh();
    void setMode(bool period);
    void switchPage(QWidget *page);
    bool remindAtStart();
    void pickTime();
    void pickStartTime();
    void pickEndTime();
    void editNotices();
    void editRepeat();
    // Closes the sheet without calling back.
    void closeSheet();
    ModalLayer *layer() const;
    // The sheet is still open (answers of pickers and questions arrive later).
    bool isShown() const;

    TimeSettingState m_state;
    OnSave m_onSave;
    OnClear m_onClear;
    QPointer<InputtingCoreDataNotifier> m_pendingEntry;

    MyToggleSwitch *m_modeSwitch = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_datePage = nullptr;
    QWidget *m_periodPage = nullptr;
    MonthCalendarWidget *m_dateCalendar = nullptr;
    MySwitch *m_allDaySwitch = nullptr;
    QLabel *m_startDate = nullptr;
    QLabel *m_startTime = nullptr;
    QLabel *m_endDate = nullptr;
    QLabel *m_endTime = nullptr;
    TimeSettingItemWidget *m_timeRow = nullptr;
    TimeSettingItemWidget *m_noticeRow = nullptr;
    TimeSettingItemWidget *m_repeatRow = nullptr;
};

} // namespace tarnwick
