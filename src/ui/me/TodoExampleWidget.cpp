/*
 * Draws one offered task from its own copy of the entry, whose mark picks the fill, border and
 * text colours. Nothing here flips the mark: the owner reacts to the tap and hands back a whole
 * new entry through setEntry, which schedules the repaint.
 */
#include "ui/me/TodoExampleWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>

namespace tarnwick {

TodoExampleWidget::TodoExampleWidget(const TodoSelect &entry, std::function<void()> onTap, QWidget *parent)
    : TapRow(std::move(onTap), parent)
    , m_entry(entry)
{
    // Both names are taken once, since setEntry leaves them alone; a later entry should therefore
    // keep the same title.
    setObjectName(QStringLiteral("todoExample_") + entry.todo.title);
    setAccessibleName(entry.todo.title);
    setMinimumHeight(0);
}

void TodoExampleWidget::setEntry(const TodoSelect &entry)
{
    m_entry = entry;
    update();
}

void TodoExampleWidget::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = ToolkitTheme::scheme();
    const bool marked = m_entry.selected;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(marked ? Qt::NoPen : QPen(ToolkitTheme::color(s.outlineVariant), 1));
    p.setBrush(marked ? ToolkitTheme::color(s.primary) : ToolkitTheme::color(s.surfaceContainerLow));
    // Half a pixel of inset keeps the 1 wide border, centred on its path, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(marked ? ToolkitTheme::color(s.onPrimary) : ToolkitTheme::color(s.onSurface));
    const QRect inner = rect().adjusted(16, 0, -16, 0);
    p.setFont(ToolkitTheme::font(ToolkitTheme::data().bodyLarge, 500));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, m_entry.todo.title);
    QFont small = ToolkitTheme::font(ToolkitTheme::data().bodyMedium);
    p.setFont(small);
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, m_entry.description);
}

} // namespace tarnwick
