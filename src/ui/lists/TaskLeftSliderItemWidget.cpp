/*
 * Paints one side panel entry by hand on top of a plain button. Everything shown comes from
 * m_params except the trailing icon's angle, which m_turn moves in m_angle, repainting at each
 * step. A click runs onPressed and leaves the highlight alone; the owner sets that through
 * setSelected.
 */
#include "ui/lists/TaskLeftSliderItemWidget.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tarnwick {

TaskLeftSliderItemWidget::TaskLeftSliderItemWidget(Params params, QWidget *parent)
    : QAbstractButton(parent)
    , m_params(std::move(params))
    , m_angle(m_params.rotation == Direction::angle90 ? 90 : 0)
    , m_turn(new QVariantAnimation(this))
{
    setText(m_params.title);
    setAccessibleName(m_params.title);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on enter and leave, which the hover tint in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_turn->setDuration(300);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_params.onPressed) {
            m_params.onPressed();
        }
    });
}

void TaskLeftSliderItemWidget::setSelected(bool selected)
{
    if (m_params.selected != selected) {
        m_params.selected = selected;
        update();
    }
}

void TaskLeftSliderItemWidget::setRotation(Direction rotation)
{
    if (m_params.rotation == rotation) {
        return;
    }
    m_params.rotation = rotation;
    m_turn->stop();
    // Starts from the angle now shown, so a turn reversed at 30 degrees goes back from 30 without
    // a jump.
    m_turn->setStartValue(m_angle);
    m_turn->setEndValue(rotation == Direction::angle90 ? 90.0 : 0.0);
    m_turn->start();
}

QSize TaskLeftSliderItemWidget::sizeHint() const
{
    const QFontMetrics fm(ToolkitTheme::font(ToolkitTheme::data().titleSmall, 700));
    // The taller of icon and text sets the height: with an inset of 10, a font 18 high gives 40
    // and one 24 high gives 44.
    const int height = std::max(20, fm.height()) + 2 * m_params.verticalInset;
    return QSize(24 + 20 + 12 + fm.horizontalAdvance(m_params.title) + 16 + 36, height);
}

void TaskLeftSliderItemWidget::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor foreground = m_params.selected ? ToolkitTheme::color(s.onPrimaryContainer) : ToolkitTheme::color(s.onSurface);
    // Unselected rows show the panel's own surface through.
    if (m_params.selected) {
        p.fillRect(rect(), ToolkitTheme::color(s.primaryContainer));
    }
    // Drawn after the selection colour and nearly transparent, so a selected row also shows hover
    // and press.
    if (isDown() || underMouse()) {
        p.fillRect(rect(), ToolkitTheme::color(s.onSurface, isDown() ? 0.10 : 0.04));
    }
    const qreal dpr = devicePixelRatioF();
    const int icon = 20;
    const int y = (height() - icon) / 2;
    const QColor leadColor = !m_params.selected && m_params.iconColor ? m_params.iconColor() : foreground;
    p.drawPixmap(QRect(24, y, icon, icon), IconUtil::pixmap(m_params.icon, leadColor, icon, dpr));
    int right = width() - 16;
    if (!m_params.trailingIcon.isEmpty()) {
        const QRect trailing(right - icon, y, icon, icon);
        p.save();
        // Moving the origin to the icon's middle lets it turn in place; the restore keeps the
        // title upright.
        p.translate(trailing.center() + QPointF(0.5, 0.5));
        p.rotate(m_angle);
        p.drawPixmap(QRect(-icon / 2, -icon / 2, icon, icon), IconUtil::pixmap(m_params.trailingIcon, foreground, icon, dpr));
        p.restore();
        right = trailing.left() - 8;
    }
    p.setPen(foreground);
    p.setFont(ToolkitTheme::font(theme.titleSmall, 700));
    // At a width of 240 the title starts at 56. With a trailing icon it ends at 196, leaving 140;
    // without one it ends at 224, leaving 168. Longer titles are elided.
    const QRect text(24 + icon + 12, 0, right - (24 + icon + 12), height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(m_params.title, Qt::ElideRight, text.width()));
}

} // namespace tarnwick
