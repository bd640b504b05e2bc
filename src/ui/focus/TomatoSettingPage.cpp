/*
 * Builds a page of two length rows and two switch rows over the shared tomato settings. The page
 * holds no setting itself: a tap writes to the notifier, whose change signal runs follow, and
 * follow rewrites the four rows from the stored state. The rows must exist before follow first
 * runs, since it uses their widgets unchecked.
 */
#include "ui/focus/TomatoSettingPage.h"

#include "ui/lists/SettingRows.h"

#include "core/base/ProviderContainer.h"
#include "core/focus/TomatoSetting.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/MySwitch.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace tarnwick {

namespace {

// These texts are both the visible labels and the keys of m_rows that tapRow compares with, so
// they must stay distinct.
const QString kWorkRow = QStringLiteral("番茄时长");
const QString kRestRow = QStringLiteral("休息时长");
const QString kRingRow = QStringLiteral("结束时铃声提醒");
const QString kShakeRow = QStringLiteral("结束时震动提醒");

TomatoSettingNotifier &focusSettings()
{
    return globalProviderContainer().read(tomatoSettingProvider);
}

QString minutesText(qint64 minutes)
{
    return QString::number(minutes) + QStringLiteral(" 分钟");
}

QStringList choiceTexts(const QList<qint64> &choices)
{
    QStringList texts;
    for (qint64 c : choices) {
        texts.append(QString::number(c));
    }
    return texts;
}

} // namespace

TomatoSettingPage::TomatoSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TomatoSettingPage"));
    m_column = SettingRows::setUpPage(this, QStringLiteral("专注设置"));

    addSection(QStringLiteral("时长设置"));
    addRow(kWorkRow, false);
    addRow(kRestRow, false);
    addSection(QStringLiteral("其它设置"));
    addRow(kRingRow, true);
    addRow(kShakeRow, true);
    // The stretch takes the spare height below the rows; the cast relies on the column having a
    // box layout.
    static_cast<QBoxLayout *>(m_column->layout())->addStretch(1);

    connect(&focusSettings(), &NotifierBase::changed, this, &TomatoSettingPage::follow);
    follow();
}

void TomatoSettingPage::addSection(const QString &title)
{
    SettingRows::addSection(m_column, title);
}

void TomatoSettingPage::addRow(const QString &label, bool withSwitch)
{
    m_rows.insert(label, SettingRows::addRow(m_column, label, withSwitch, [this, label] { tapRow(label); }));
}

void TomatoSettingPage::follow()
{
    const TomatoSettingState &s = focusSettings().value();
    m_rows[kWorkRow].value->setText(minutesText(s.tomatoWorkLength));
    m_rows[kRestRow].value->setText(minutesText(s.tomatoRestLength));
    m_rows[kRingRow].toggle->setValue(s.tomatoRingWhenFinish);
    m_rows[kShakeRow].toggle->setValue(s.tomatoShakeWhenFinish);
}

// A row with a value label answers with its text, such as "25 分钟"; otherwise the switch decides,
// and a row with neither reads as off.
QString TomatoSettingPage::valueOf(const QString &rowLabel) const
{
    const SettingRows::Row r = m_rows.value(rowLabel);
    if (r.value) {
        return r.value->text();
    }
    return r.toggle && r.toggle->value() ? QStringLiteral("开") : QStringLiteral("关");
}

void TomatoSettingPage::tapRow(const QString &rowLabel)
{
    TomatoSettingNotifier &settings = focusSettings();
    if (rowLabel == kWorkRow || rowLabel == kRestRow) {
        const bool work = rowLabel == kWorkRow;
        const QList<qint64> choices
            = work ? TomatoSettingState::workLengthChoices() : TomatoSettingState::restLengthChoices();
        // The callback keeps its own copy of the list, so the index is looked up in the same
        // values the sheet showed: from 20, 25, 30, index 1 would save 25. An index outside the
        // list saves nothing.
        BottomSheetUtil::showTextListBottomSheet(this, choiceTexts(choices), [work, choices](int index) {
            if (index < 0 || index >= choices.size()) {
                return;
            }
            TomatoSettingNotifier &s = focusSettings();
            if (work) {
                s.saveTomatoWorkLength(choices[index]);
            } else {
                s.saveTomatoRestLength(choices[index]);
            }
        });
    } else if (rowLabel == kRingRow) {
        // The stored value is inverted, not the one the switch shows; the switch is set again by
        // follow.
        settings.saveTomatoRingWhenFinish(!settings.value().tomatoRingWhenFinish);
    } else if (rowLabel == kShakeRow) {
        settings.saveTomatoShakeWhenFinish(!settings.value().tomatoShakeWhenFinish);
    }
}

} // namespace tarnwick
