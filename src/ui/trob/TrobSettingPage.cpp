/*
 * Shows the stored key-task settings as switch rows and writes taps back to them. The data runs in
 * a circle: a tap saves the negated stored value in the notifier, and the notifier's change signal
 * makes the page copy the stored values into its switches. A row's label is its key in the period
 * table, the switch map and the tap handler alike, so labels must be unique.
 */
#include "ui/trob/TrobSettingPage.h"

#include "ui/lists/SettingRows.h"

#include "core/trob/TrobSetting.h"
#include "ui/toolkit/MySwitch.h"

#include <QBoxLayout>
#include <QLabel>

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
    m_column = SettingRows::setUpPage(this, QStringLiteral("三只Trob设置"));

    addSection(QStringLiteral("启动提示显示"));
    addRow(kTrobShowTips);
    addSection(QStringLiteral("三只Trob显示"));
    for (const auto &[label, period] : trobPeriodRows()) {
        addRow(label);
    }
    static_cast<QBoxLayout *>(m_column->layout())->addStretch(1);

    connect(&trobSettingNotifier(), &NotifierBase::changed, this, &TrobSettingPage::follow);
    // The rows must exist by now: follow() uses the looked-up switches without a null check, and
    // QMap::value gives null for a label that was never added.
    follow();
}

void TrobSettingPage::addSection(const QString &title)
{
    SettingRows::addSection(m_column, title);
}

void TrobSettingPage::addRow(const QString &label)
{
    m_switches.insert(
        label, SettingRows::addRow(m_column, label, true, [this, label] { tapRow(label); }).toggle);
}

// Sets the switches from the stored values alone, so they also follow a change made elsewhere.
void TrobSettingPage::follow()
{
    const TrobSetting s = trobSettingNotifier().value();
    m_switches.value(kTrobShowTips)->setValue(s.showKnowledge);
    for (const auto &[label, period] : trobPeriodRows()) {
        m_switches.value(label)->setValue(s.showsTab(period));
    }
}

// Negates the stored value rather than the switch's state: if period 2 is shown, a tap on its row
// saves false for 2 and leaves the other periods alone. A label that matches no row changes
// nothing.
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
