/*
 * Paints the card of one category by hand: a rounded box, a tinted icon at the left and the title.
 * Each paint reads m_entry and the current colour scheme, so setEntry only swaps the entry and
 * asks for a repaint. Taps go through TapRow to the callback given at construction.
 */
#include "ui/me/CategoryExampleWidget.h"

#include "ui/toolkit/SvgPicture.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>

namespace tarnwick {

CategoryExampleWidget::CategoryExampleWidget(
    const CategorySelect &entry, std::function<void()> onTap, QWidget *parent)
    : TapRow(std::move(onTap), parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("categoryExample_") + entry.key);
    setAccessibleName(entry.category.title);
    setMinimumHeight(0);
}

void CategoryExampleWidget::setEntry(const CategorySelect &entry)
{
    m_entry = entry;
    update();
}

void CategoryExampleWidget::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = ToolkitTheme::scheme();
    const bool marked = m_entry.selected;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(marked ? Qt::NoPen : QPen(ToolkitTheme::color(s.outlineVariant), 1));
    p.setBrush(marked ? ToolkitTheme::color(s.primary) : ToolkitTheme::color(s.surfaceContainerLow));
    // The half-pixel inset keeps the 1-pixel outline, which is centred on the path, inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QColor iconColor = marked ? ToolkitTheme::color(s.onPrimary) : ToolkitTheme::color(s.onSurface);
    const qreal dpr = devicePixelRatioF();
    const QImage icon
        = SvgPicture::render(m_entry.iconAsset, QSize(24, 24), iconColor, SvgPicture::Mode::tint, dpr);
    p.drawImage(QRectF(16, (height() - 24) / 2.0, 24, 24), icon);
    // The free width is shared 3 to 5 on either side of the title.
    const QFont font = ToolkitTheme::font(ToolkitTheme::data().bodyLarge, 500);
    p.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_entry.category.title);
    // 40 is the icon's right edge (16 + 24). At width 200 with a 60-pixel title, 100 is free and
    // the title starts at 77.5, with 62.5 left after it. A title too long for the card gives 0 and
    // starts right at 40.
    const double free = std::max(0.0, width() - 40.0 - textWidth);
    const double x = 40 + free * 3 / 8;
    p.setPen(marked ? ToolkitTheme::color(s.onPrimary) : ToolkitTheme::color(s.onSurface));
    p.drawText(
        QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_entry.category.title);
}

} // namespace tarnwick
