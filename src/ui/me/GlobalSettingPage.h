#pragma once

#include "ui/me/MeScrollPage.h"

#include <QMap>

class QLabel;

namespace tarnwick {

class MySwitch;
struct GlobalSetting;

// "全局设置": every global setting as a switch or a choice row; each change is saved at once
// through the settings' savers, and the page follows the record.
class GlobalSettingPage : public MeScrollPage
{
    Q_OBJECT
public:
    explicit GlobalSettingPage(QWidget *parent = nullptr);

    // The labels rows show for stored values (a value outside the choices shows the fallback).
    static QString lineCountLabel(qint64 value);
    static QString toastPositionLabel(qint64 value);
    static QString fontFamilyLabel(qint64 value);
    static QString fontSizeLabel(qint64 value);
    static QString trayModeLabel(qint64 value, const QString &otherLabel);
    // Whether this desktop shows a system tray (the tray service's answer once it runs).
    static bool hasTray();

    // The value a row shows ("on"/"off" for a switch), by the row's label.
    QString valueOf(const QString &rowLabel) const;
    // Taps a row as the user would.
    void tapRow(const QString &rowLabel);

private:
    void addSettingRow(const QString &label, bool withSwitch);
    void follow();

    struct Row
    {
        QLabel *value = nullptr;
        MySwitch *toggle = nullptr;
    };
    QMap<QString, Row> m_rows;
};

} // namespace tarnwick
