/*
 * Asks for a time of day with two looping wheels in a dialog and passes the result to a callback
 * on OK. The wheels start at the given time, or at 00:00 if that time is invalid.
 */
#include "ui/entry/TimeSettingTimePicker.h"

#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/LoopingWheel.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

ModalLayer *TimeSettingTimePicker::show(
    QWidget *context, const QTime &initial, std::function<void(const QTime &)> onPicked, const QString &title)
{
    const QTime start = initial.isValid() ? initial : QTime(0, 0);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(24, 8, 24, 8);
    auto *hours = new LoopingWheel(24, start.hour(), content);
    hours->setObjectName(QStringLiteral("hourWheel"));
    auto *minutes = new LoopingWheel(60, start.minute(), content);
    minutes->setObjectName(QStringLiteral("minuteWheel"));
    // Pads to two digits, so 7 is shown as "07".
    const auto twoDigits = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    hours->setLabel(twoDigits);
    minutes->setLabel(twoDigits);
    for (LoopingWheel *wheel : { hours, minutes }) {
        wheel->setMinimumSize(72, LoopingWheel::kItemHeight * 5);
    }
    row->addStretch();
    row->addWidget(hours);
    row->addWidget(ToolkitTheme::label(
        QStringLiteral(":"), &ThemeData::titleLarge, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
        content));
    row->addWidget(minutes);
    row->addStretch();

    DialogOptions options;
    options.title = title;
    // The wheels belong to the dialog's content, which may already be destroyed when OK is
    // handled; the callback is then skipped.
    QPointer<LoopingWheel> h(hours), m(minutes);
    options.onOk = [h, m, onPicked] {
        if (h && m && onPicked) {
            // The remainder brings an index past the last entry back into range, so 25 would mean
            // hour 1.
            onPicked(QTime(h->targetIndex() % 24, m->targetIndex() % 60));
        }
    };
    options.onCancel = [] {};
    options.wrapContentInScrollView = false;
    return DialogUtil::showCustomDialog(context, content, std::move(options));
}

} // namespace tarnwick
