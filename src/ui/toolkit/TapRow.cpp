/*
 * Runs a callback when the left button is released inside the row, and tracks the pointer so that
 * a faint highlight is painted while it hovers.
 */
#include "ui/toolkit/TapRow.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

TapRow::TapRow(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(52);
    setAttribute(Qt::WA_Hover);
}

void TapRow::tap()
{
    if (m_onTap) {
        m_onTap();
    }
}

void TapRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt keeps sending the mouse to the pressed widget, so a release can arrive from outside;
    // testing the position lets the user cancel by dragging off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
    }
}

void TapRow::paintEvent(QPaintEvent *)
{
    if (!m_hover) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.05));
    p.drawRoundedRect(QRectF(rect()).adjusted(-8, 0, 8, 0), 8, 8);
}

void TapRow::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void TapRow::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

} // namespace tarnwick
