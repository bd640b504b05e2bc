/*
 * Builds the schedule's settings page and keeps its rows in step with the stored settings. The
 * constructor adds the rows, each keyed by its label text, then connects the notifier's changed
 * signal to follow, which writes the current settings into the rows. A tap travels the other way:
 * tapRow picks the setting by label and saves a new value through the notifier, without touching
 * the row itself.
 */
#include "ui/schedule/ScheduleSettingPage.h"

#include "core/base/ProviderContainer.h"
#include "core/schedule/ScheduleSetting.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

namespace {

// These texts are the captions and also the keys of m_rows and of the comparisons in tapRow, so no
// two may be equal.
const QString kScheduleRowOrder = QStringLiteral("事件排序方式");
const QString kScheduleRowImportantTop = QStringLiteral("重要事件置顶（仅按时间排序时生效）");
const QString kScheduleRowShowComplete = QStringLiteral("显示已完成待办");
const QString kScheduleRowShowDeprecated = QStringLiteral("显示已放弃待办");
const QString kScheduleRowShowRepeat = QStringLiteral("显示后续重复事件");
const QString kScheduleRowImportantColor = QStringLiteral("显示重要程度颜色");
const QString kScheduleRowLunar = QStringLiteral("显示农历");
const QString kScheduleRowWeekStart = QStringLiteral("一周起始于");

// The order of the sort sheet's choices.
constexpr ScheduleEventSortMode kScheduleSortChoices[]
    = { ScheduleEventSortMode::time, ScheduleEventSortMode::priority, ScheduleEventSortMode::createTimeAsc,
          ScheduleEventSortMode::createTimeDesc, ScheduleEventSortMode::titleAz };

ScheduleSettingNotifier &scheduleSettings()
{
    return globalProviderContainer().read(scheduleSettingProvider);
}

} // namespace

QString ScheduleSettingPage::weekStartLabel(qint64 startFrom)
{
    // Only 0 reads as Sunday; every other stored number is shown as Monday.
    return startFrom == 0 ? QStringLiteral("周日") : QStringLiteral("周一");
}

ScheduleSettingPage::ScheduleSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ScheduleSettingPage"));
    // Has to come before the sections and rows, which are all added to m_column.
    m_column = SettingRows::setUpPage(this, QStringLiteral("日程设置"));

    addSection(QStringLiteral("事件列表显示"));
    addRow(kScheduleRowOrder, false);
    addRow(kScheduleRowImportantTop, true);
    addRow(kScheduleRowShowComplete, true);
    addRow(kScheduleRowShowDeprecated, true);
    addRow(kScheduleRowShowRepeat, true);
    addRow(kScheduleRowImportantColor, true);
    addSection(QStringLiteral("日历显示"));
    addRow(kScheduleRowLunar, true);
    addRow(kScheduleRowWeekStart, false);
    // The stretch takes the spare height below the last row. The cast relies on the column's
    // layout being a QBoxLayout.
    static_cast<QBoxLayout *>(m_column->layout())->addStretch(1);

    connect(&scheduleSettings(), &NotifierBase::changed, this, &ScheduleSettingPage::follow);
    // Fills the rows for the first time, since the signal only reports later changes. All rows
    // must exist by now.
    follow();
}

void ScheduleSettingPage::addSection(const QString &title)
{
    SettingRows::addSection(m_column, title);
}

void ScheduleSettingPage::addRow(const QString &label, bool withSwitch)
{
    // The label is captured by value because the tap handler outlives this call.
    m_rows.insert(label, SettingRows::addRow(m_column, label, withSwitch, [this, label] { tapRow(label); }));
}

void ScheduleSettingPage::follow()
{
    // One snapshot serves all the rows. The rows added with a switch are written through toggle
    // and the other two through value; operator[] would insert a blank row for a label that was
    // never added.
    const ScheduleSetting s = scheduleSettings().value();
    m_rows[kScheduleRowOrder].value->setText(scheduleEventSortModeLabel(s.sortMode()));
    m_rows[kScheduleRowImportantTop].toggle->setValue(s.importantTop);
    m_rows[kScheduleRowShowComplete].toggle->setValue(s.showComplete);
    m_rows[kScheduleRowShowDeprecated].toggle->setValue(s.showDeprecated);
    m_rows[kScheduleRowShowRepeat].toggle->setValue(s.showRepeat);
    m_rows[kScheduleRowImportantColor].toggle->setValue(s.showImportantColor);
    m_rows[kScheduleRowLunar].toggle->setValue(s.showLunar);
    m_rows[kScheduleRowWeekStart].value->setText(weekStartLabel(s.startFrom));
}

QString ScheduleSettingPage::valueOf(const QString &rowLabel) const
{
    // An unknown label gives a default row here and leaves the map unchanged, so the result is an
    // empty string.
    const SettingRows::Row r = m_rows.value(rowLabel);
    if (r.toggle) {
        return r.toggle->value() ? QStringLiteral("on") : QStringLiteral("off");
    }
    return r.value ? r.value->text() : QString();
}

void ScheduleSettingPage::tapRow(const QString &label)
{
    ScheduleSettingNotifier &n = scheduleSettings();
    // The switch branches below save the opposite of the value in this snapshot, not of what the
    // switch currently displays.
    const ScheduleSetting s = n.value();
    if (label == kScheduleRowOrder) {
        QStringList items;
        for (const ScheduleEventSortMode m : kScheduleSortChoices) {
            items << scheduleEventSortModeLabel(m);
        }
        // The handler captures nothing and fetches the notifier again, so it needs neither this
        // page nor the local reference when a choice arrives later.
        BottomSheetUtil::showTextListBottomSheet(this, items, [](int i) {
            if (i >= 0 && i < static_cast<int>(std::size(kScheduleSortChoices))) {
                // The enum's own number is saved, not the position in the sheet, so the choices
                // can be reordered without changing what a stored number means.
                scheduleSettings().saveOrderType(static_cast<qint64>(kScheduleSortChoices[i]));
            }
        });
    } else if (label == kScheduleRowWeekStart) {
        BottomSheetUtil::showTextListBottomSheet(
            this, { QStringLiteral("周日"), QStringLiteral("周一") }, [](int i) {
                // Here the position is the stored value: 0 for Sunday and 1 for Monday, as
                // weekStartLabel reads it. The two entries must keep this order.
                if (i == 0 || i == 1) {
                    scheduleSettings().saveStartFrom(i);
                }
            });
    } else if (label == kScheduleRowImportantTop) {
        n.saveImportantTop(!s.importantTop);
    } else if (label == kScheduleRowShowComplete) {
        n.saveShowComplete(!s.showComplete);
    } else if (label == kScheduleRowShowDeprecated) {
        n.saveShowDeprecated(!s.showDeprecated);
    } else if (label == kScheduleRowShowRepeat) {
        n.saveShowRepeat(!s.showRepeat);
    } else if (label == kScheduleRowImportantColor) {
        n.saveImportantColor(!s.showImportantColor);
    } else if (label == kScheduleRowLunar) {
        n.saveShowLunar(!s.showLunar);
    }
}

} // namespace tarnwick
