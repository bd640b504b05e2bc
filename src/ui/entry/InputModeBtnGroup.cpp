/*
 * Shows three round buttons for the entry mode and keeps them in step with the shared mode
 * provider. A click does not mark its button directly: it changes the provider's mode, and the
 * provider's change signal makes the group read the mode back and update all three buttons. The
 * selection therefore has one source, and a mode changed elsewhere through the provider shows up
 * here as well. After a click, the text controller is also asked to refresh.
 */
#include "ui/entry/InputModeBtnGroup.h"

#include "core/base/ProviderContainer.h"
#include "core/entry/InputModeNotifier.h"
#include "ui/entry/MyTextEditingController.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

InputModeBtnWidget::InputModeBtnWidget(QString iconOff, QString iconOn, QString label, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconOff(std::move(iconOff))
    , m_iconOn(std::move(iconOn))
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(36, 36);
    // Colours are looked up in paintEvent() and not stored, so a repaint is enough to pick up a
    // new theme.
    TT::follow(this, [this] { update(); });
}

void InputModeBtnWidget::setSelected(bool selected)
{
    // The group sets all three buttons on every mode change; this check repaints just those whose
    // state differs.
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void InputModeBtnWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto &s = TT::scheme();
    const QColor fill = m_selected ? TT::color(s.surface) : TT::color(s.surface, 0.8);
    const QColor fg = m_selected ? TT::color(TT::data().paint.accentIcon) : TT::color(s.onSurface, 0.8);
    HarmonyCircleBorder().paint(painter, QRectF(rect()), fill);
    // The icon is tinted with the foreground colour and requested for the screen's pixel ratio to
    // stay sharp; 20 centred in 36 leaves 8 on each side.
    const QPixmap icon = IconUtil::pixmap(m_selected ? m_iconOn : m_iconOff, fg, 20, devicePixelRatioF());
    painter.drawPixmap(QRect((width() - 20) / 2, (height() - 20) / 2, 20, 20), icon);
}

// The controller is kept as a plain pointer and not owned. It may be null, but otherwise must stay
// valid as long as the buttons can be clicked.
InputModeBtnGroup::InputModeBtnGroup(MyTextEditingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("inputModeSwitch"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_task = new InputModeBtnWidget(QStringLiteral("task_off"), QStringLiteral("task_on"), QStringLiteral("待办"), this);
    m_memo = new InputModeBtnWidget(QStringLiteral("memo_off"), QStringLiteral("memo_on"), QStringLiteral("小记"), this);
    m_note = new InputModeBtnWidget(QStringLiteral("note_off"), QStringLiteral("note_on"), QStringLiteral("笔记"), this);
    m_task->setObjectName(QStringLiteral("modeTask"));
    m_memo->setObjectName(QStringLiteral("modeMemo"));
    m_note->setObjectName(QStringLiteral("modeNote"));
    for (auto [button, type] : { std::pair { m_task, CoreDataType::todo }, std::pair { m_memo, CoreDataType::memo },
             std::pair { m_note, CoreDataType::note } }) {
        row->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, type] { choose(type); });
    }
    connect(&globalProviderContainer().read(inputModeProvider), &NotifierBase::changed, this, [this] { follow(); });
    // The signal reports later changes, so the mode already set when the group is built has to be
    // read once here.
    follow();
}

InputModeBtnWidget *InputModeBtnGroup::button(CoreDataType type) const
{
    switch (type) {
    case CoreDataType::memo:
        return m_memo;
    case CoreDataType::note:
        return m_note;
    // Any type other than memo or note gets the task button, so the result is never null.
    default:
        return m_task;
    }
}

void InputModeBtnGroup::choose(CoreDataType type)
{
    // The mode must change before the refresh below, or the title would be analysed under the old
    // one.
    globalProviderContainer().read(inputModeProvider).changeMode(type);
    // The title is analysed again under the new mode (memo and note drop the scheduling).
    if (m_controller) {
        m_controller->refresh();
    }
}

void InputModeBtnGroup::follow()
{
    const qint64 mode = globalProviderContainer().read(inputModeProvider).value();
    // Each button is compared with the mode on its own, so a value that matches none of the three
    // types leaves them all unselected.
    m_task->setSelected(mode == static_cast<qint64>(CoreDataType::todo));
    m_memo->setSelected(mode == static_cast<qint64>(CoreDataType::memo));
    m_note->setSelected(mode == static_cast<qint64>(CoreDataType::note));
}

} // namespace tarnwick
