#pragma once

#include "ui/lists/SettingRows.h"

#include <QMap>
#include <QWidget>

namespace tarnwick {

// "日程设置": the schedule's display options, each saved when it is changed. A switch row
// toggles when tapped anywhere; a value row opens its choice sheet.
class ScheduleSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleSettingPage(QWidget *parent = nullptr);

    // The value a row shows, by the row's label ("on"/"off" for a switch row).
    QString valueOf(const QString &rowLabel) const;
    // Taps a row as the user would.
    void tapRow(const QString &rowLabel);
    // The label of the week start row's value.
    static QString weekStartLabel(qint64 startFrom);

private:
    void follow();
    void addSection(const QString &title);
    void addRow(const QString &label, bool withSwitch);

    QWidget *m_column;
    QMap<QString, SettingRows::Row> m_rows;
};

} // namespace tarnwick
