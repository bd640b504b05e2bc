#pragma once

#include <QTime>

#include <functional>

class QWidget;

namespace tarnwick {

class ModalLayer;

// The time-of-day picker of the time settings: an hour wheel (00-23) and a minute wheel (00-59)
// in a dialog with "取消" and "确定". OK hands on the centred time after the dialog closed;
// cancelling calls nothing.
class TimeSettingTimePicker
{
public:
    static ModalLayer *show(QWidget *context, const QTime &initial, std::function<void(const QTime &)> onPicked,
        const QString &title = QStringLiteral("选择时间"));
};

} // namespace tarnwick
