#include "ui/trob/TrobSettingPage.h"

#include "core/trob/TrobSetting.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/TapRow.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace tarnwick {

namespace {

const QString kTrobShowTips = QStringLiteral("启动时显示小知识");

// The period rows in order, with the period each shows.
const QList<std::pair<QString, qint64>> &trobPeriodRows()
{
    static const QList<std::pair<QString, qint64>> rows { { QStringLiteral("显示三只Trob（日）"), 1 },
        { QStringLiteral("显示三只Trob（周）"), 2 }, { QStringLiteral("显示三只Trob（月）"), 3 },
        { QStringLiteral("显示三只Trob（季）"), 4 }, { QStringLiteral("显示三只Trob（年）"), 5 },
        { QStringLiteral("显示三只Trob（此生）"), 6 } };
    return rows;
}

TrobSettingNotifier &trobSettingNotifier()
{
    return globalProviderContainer().read(trobSettingProvider);
}

} // namespace

TrobSettingPage::TrobSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TrobSettingPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SidePageTitleBar(QStringLiteral("三只Trob设置"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_column = new QWidget(scroll);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    scroll->setWidget(m_column);
    outer->addWidget(scroll, 1);

    addSection(QStringLiteral("启动提示显示"));
    addRow(kTrobShowTips);
    addSection(QStringLiteral("三只Trob显示"));
    for (const auto &[label, period] : trobPeriodRows()) {
        addRow(label);
    }
    column->addStretch(1);

    connect(&trobSettingNotifier(), &NotifierBase::changed, this, &TrobSettingPage::follow);
    follow();
}

void TrobSettingPage::addSection(const QString &title)
{
    auto *label = ToolkitTheme::label(
        title, &ThemeData::titleSmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, m_column, 700);
    label->setContentsMargins(0, 16, 0, 4);
    m_column->layout()->addWidget(label);
}

void TrobSettingPage::addRow(const QString &label)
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
    auto *toggle = new MySwitch(
        false, [this, label](bool) { tapRow(label); }, row);
    toggle->setAccessibleName(label);
    h->addWidget(toggle);
    m_switches.insert(label, toggle);
    m_column->layout()->addWidget(row);
}

void TrobSettingPage::follow()
{
    const TrobSetting s = trobSettingNotifier().value();
    m_switches.value(kTrobShowTips)->setValue(s.showKnowledge);
    for (const auto &[label, period] : trobPeriodRows()) {
        m_switches.value(label)->setValue(s.showsTab(period));
    }
}

void TrobSettingPage::tapRow(const QString &label)
{
    TrobSettingNotifier &n = trobSettingNotifier();
    if (label == kTrobShowTips) {
        n.saveShowKnowledge(!n.value().showKnowledge);
        return;
    }
    for (const auto &[rowLabel, period] : trobPeriodRows()) {
        if (rowLabel == label) {
            n.saveShowTab(period, !n.value().showsTab(period));
            return;
        }
    }
}

} // namespace tarnwick
