/*
 * Paints a small fixed-size button with a dashed outline and a plus sign, and runs the given
 * function on a click.
 */
#include "ui/entry/TagAddButtonChip.h"

#include "ui/entry/DashedBorderPainter.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>

namespace tarnwick {

TagAddButtonChip::TagAddButtonChip(std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("tagAddChip"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("添加标签"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lambda keeps its own copy of onTap; an empty function makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap) {
            onTap();
        }
    });
}

void TagAddButtonChip::paintEvent(QPaintEvent *)
{
    const QColor colour = ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.55);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DashedBorderPainter(HarmonyCircleBorder(), colour).paint(painter, rect());
    const QPixmap plus = IconUtil::pixmap(QStringLiteral("add"), colour, 18, devicePixelRatioF());
    // Centres the 18-pixel sign: at the hinted size of 34 by 26 it starts at 8, 4.
    painter.drawPixmap(QRect((width() - 18) / 2, (height() - 18) / 2, 18, 18), plus);
}

} // namespace tarnwick
