/*
 * Switches one button between two child widgets, a pill row and an assignee chip, both built once
 * in the constructor. setTodo picks which of them is visible, and sizeHint and paintEvent follow
 * that choice through m_pill. The pill's background is painted by the button itself, behind the
 * row.
 */
#include "ui/detail/DetailAssigneeChip.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/AssignedToChipFromTodo.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

QColor pillText()
{
    return TT::color(TT::scheme().onSurface, 0.6);
}
} // namespace

DetailAssigneeChip::DetailAssigneeChip(QWidget *parent)
    : QAbstractButton(parent)
    , m_pillRow(new QWidget(this))
    , m_glyph(new QLabel(m_pillRow))
    , m_label(TT::label(QStringLiteral("指派"), &ThemeData::labelMedium, pillText, m_pillRow))
    , m_chip(new AssignedToChipFromTodo(Todo {}, AssignedToChipSize::medium, this))
{
    setObjectName(QStringLiteral("assignee_chip"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("指派"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *pillLine = new QHBoxLayout(m_pillRow);
    pillLine->setContentsMargins(8, 4, 10, 4);
    pillLine->setSpacing(4);
    pillLine->addWidget(m_glyph);
    pillLine->addWidget(m_label);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(m_pillRow);
    line->addWidget(m_chip);
    // The parts only show; the press belongs to the whole chip.
    m_pillRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chip->hide();
    TT::follow(this, [this] { follow(); });
}

void DetailAssigneeChip::setTodo(const Todo &todo)
{
    // An id of 0 or below counts as nobody, so both 0 and -1 bring up the pill.
    m_pill = todo.assignedToUserId < 1;
    m_chip->setTodo(todo);
    m_chip->setVisible(!m_pill);
    m_pillRow->setVisible(m_pill);
    // The size policy is fixed and the hint comes from whichever child is shown, so the
    // surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

void DetailAssigneeChip::follow()
{
    // The pixmap has its colour baked in and must be rendered anew, whereas the label was given
    // pillText itself.
    m_glyph->setPixmap(IconUtil::pixmap(QStringLiteral("assignee"), pillText(), 14, devicePixelRatioF()));
    update();
}

QSize DetailAssigneeChip::sizeHint() const
{
    return m_pill ? m_pillRow->sizeHint() : m_chip->sizeHint();
}

void DetailAssigneeChip::paintEvent(QPaintEvent *)
{
    if (!m_pill) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A row 24 high gives a box 23 high and so a radius of 11.5, which makes the ends round.
    const QRectF box = QRectF(m_pillRow->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    HarmonyRectangleBorder(box.height() / 2).paint(painter, box, TT::color(TT::scheme().onSurface, 0.06));
}

} // namespace tarnwick
