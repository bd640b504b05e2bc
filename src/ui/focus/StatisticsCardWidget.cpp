/*
 * Paints a rounded card behind a column that callers fill through column(), and repaints it on
 * theme changes.
 */
#include "ui/focus/StatisticsCardWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QPainter>

namespace tarnwick {

StatisticsCardWidget::StatisticsCardWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    auto *box = new QWidget(this);
    outer->addWidget(box);
    m_column = new QVBoxLayout(box);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    ToolkitTheme::follow(this, [this] { update(); });
}

void StatisticsCardWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerLow));
    // The 8 pixels taken off top and bottom match the outer layout's margins, so the painted box
    // ends where the inner widget does.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 8, 0, -8), 16, 16);
}

} // namespace tarnwick
