#include "ui/focus/TomatoSettingPage.h"

#include "core/base/ProviderContainer.h"
#include "core/focus/TomatoSetting.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/TapRow.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

namespace tarnwick {

namespace {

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
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SidePageTitleBar(QStringLiteral("专注设置"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_column = new QWidget(scroll);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    scroll->setWidget(m_column);
    outer->addWidget(scroll, 1);

    addSection(QStringLiteral("时长设置"));
    addRow(kWorkRow, false);
    addRow(kRestRow, false);
    addSection(QStringLiteral("其它设置"));
    addRow(kRingRow, true);
    addRow(kShakeRow, true);
    column->addStretch(1);

    connect(&focusSettings(), &NotifierBase::changed, this, &TomatoSettingPage::follow);
    follow();
}

void TomatoSettingPage::addSection(const QString &title)
{
    auto *label = ToolkitTheme::label(
        title, &ThemeData::titleSmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, m_column, 700);
    label->setContentsMargins(0, 16, 0, 4);
    m_column->layout()->addWidget(label);
}

void TomatoSettingPage::addRow(const QString &label, bool withSwitch)
{
    auto *row = new TapRow([this, label] { tapRow(label); }, m_column);
    row->setObjectName(QStringLiteral("settingRow"));
    row->setAccessibleName(label);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(ToolkitTheme::label(
                     label, &ThemeData::bodyLarge,
                     [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, row),
        1);
    Row r;
    if (withSwitch) {
        r.toggle = new MySwitch(
            false, [this, label](bool) { tapRow(label); }, row);
        h->addWidget(r.toggle);
    } else {
        r.value = ToolkitTheme::label(
            QString(), &ThemeData::bodyMedium,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); }, row);
        h->addWidget(r.value);
    }
    m_rows.insert(label, r);
    m_column->layout()->addWidget(row);
}

void TomatoSettingPage::follow()
{
    const TomatoSettingState &s = focusSettings().value();
    m_rows[kWorkRow].value->setText(minutesText(s.tomatoWorkLength));
    m_rows[kRestRow].value->setText(minutesText(s.tomatoRestLength));
    m_rows[kRingRow].toggle->setValue(s.tomatoRingWhenFinish);
    m_rows[kShakeRow].toggle->setValue(s.tomatoShakeWhenFinish);
}

QString TomatoSettingPage::valueOf(const QString &rowLabel) const
{
    const Row r = m_rows.value(rowLabel);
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
        settings.saveTomatoRingWhenFinish(!settings.value().tomatoRingWhenFinish);
    } else if (rowLabel == kShakeRow) {
        settings.saveTomatoShakeWhenFinish(!settings.value().tomatoShakeWhenFinish);
    }
}

} // namespace tarnwick
