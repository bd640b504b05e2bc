#pragma once

#include "core/focus/FocusHistoryManualRecordDraft.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tarnwick {

class ModalLayer;

// The dialog "补录专注记录": a task (optional), a start and an end time on the chosen day and the
// timer type. "保存" hands the record on after the dialog closed, only when the end is after the
// start; "取消" closes it without one.
class FocusHistoryAddRecordDialog : public QWidget
{
    Q_OBJECT
public:
    using OnSaved = std::function<void(const FocusHistoryManualRecordResult &)>;

    // Opens the dialog on the nearest modal host of `context`; returns its content.
    static FocusHistoryAddRecordDialog *show(QWidget *context, const QDate &day, OnSaved onSaved);

    const FocusHistoryManualRecordDraft &draft() const { return m_draft; }
    // What the pickers, the segments and the buttons do (tests press them as the user would).
    void pickStart(const QTime &time);
    void pickEnd(const QTime &time);
    void chooseType(TomatoType type);
    void chooseTask(const QString &todoIndexId, const QString &title);
    void save();
    void cancel();

private:
    FocusHistoryAddRecordDialog(const QDate &day, OnSaved onSaved, QWidget *parent = nullptr);
    void follow();

    QDate m_day;
    OnSaved m_onSaved;
    FocusHistoryManualRecordDraft m_draft;
    ModalLayer *m_layer = nullptr;
    QLabel *m_taskTitle = nullptr;
    QPushButton *m_startField = nullptr;
    QPushButton *m_endField = nullptr;
    QPushButton *m_types[2] = { nullptr, nullptr };
};

} // namespace tarnwick
