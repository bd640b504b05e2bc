#pragma once

#include "ui/lists/SettingRows.h"

#include <QMap>
#include <QWidget>

class QLabel;

namespace tarnwick {

class MySwitch;

// "专注设置": the work and rest lengths and the end ring; each choice is saved when it is made.
class TomatoSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit TomatoSettingPage(QWidget *parent = nullptr);

    // The value a row shows, by the row's label.
    QString valueOf(const QString &rowLabel) const;
    // Taps a row as the user would.
    void tapRow(const QString &rowLabel);

private:
    void follow();
    void addSection(const QString &title);
    void addRow(const QString &label, bool withSwitch);

    QWidget *m_column;
    QMap<QString, SettingRows::Row> m_rows;
};

} // namespace tarnwick
