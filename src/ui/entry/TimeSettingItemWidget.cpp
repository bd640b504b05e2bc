/*
 * Paints one settings row by hand, with the clear button as its only child widget. The row is
 * itself a button, so its clicked signal runs the tap action, while the child takes the clicks in
 * its own area. setValue stores the text and the active state, and restyle and paintEvent turn
 * them into colours and into either the clear button or an arrow at the right end. Both use the
 * same slot there, which is why resizeEvent and paintEvent share the geometry constants.
 */
#include "ui/entry/TimeSettingItemWidget.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/ToolTipUtil.h"

#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
constexpr int kPadLeft = 16;
constexpr int kPadRight = 8;
constexpr int kIcon = 20;
// Side of the square slot at the right end, which holds the clear button or the arrow.
constexpr int kEnd = 28;
} // namespace

TimeSettingItemWidget::TimeSettingItemWidget(const QString &iconName, const QString &title,
    std::function<void()> onTap, std::function<void()> onClear, double radiusTop, double radiusBottom,
    QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_titleText(title)
    , m_radiusTop(radiusTop)
    , m_radiusBottom(radiusBottom)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    // Starts without an icon. restyle supplies one in the theme's colour and hides the button
    // while the row is inactive, so there is nothing to clear then.
    m_clear = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); },
        [onClear] {
            if (onClear) {
                onClear();
            }
        },
        kEnd, this);
    m_clear->setObjectName(QStringLiteral("itemClear"));
    m_clear->setToolTip(QStringLiteral("清除"));
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap) {
            onTap();
        }
    });
    TT::follow(this, [this] { restyle(); });
}

QSize TimeSettingItemWidget::sizeHint() const
{
    return QSize(240, 52);
}

void TimeSettingItemWidget::setValue(const QString &value, bool active)
{
    m_valueText = value;
    m_active = active;
    ToolTipUtil::setPlainToolTip(this, value);
    restyle();
}

void TimeSettingItemWidget::setRadii(double top, double bottom)
{
    m_radiusTop = top;
    m_radiusBottom = bottom;
    update();
}

void TimeSettingItemWidget::restyle()
{
    m_clear->setIcon(IconUtil::icon(QStringLiteral("close"), TT::color(TT::data().paint.accentText), 16));
    m_clear->setVisible(m_active);
    update();
}

void TimeSettingItemWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_clear->move(width() - kPadRight - kEnd, (height() - kEnd) / 2);
}

void TimeSettingItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const HarmonyRectangleBorder border(
        HarmonyRectangleBorder::Radii { m_radiusTop, m_radiusTop, m_radiusBottom, m_radiusBottom });
    border.paint(p, rect(), TT::color(TT::scheme().surfaceContainerHigh));
    // The veil over the background is stronger while the row is pressed, 12 percent against 5
    // percent for hovering.
    if (isDown() || underMouse()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(border.path(rect()), TT::color(TT::scheme().onSurface, isDown() ? 0.12 : 0.05));
    }
    const QColor accent = TT::color(TT::data().paint.accentText);
    const QColor tone = m_active ? accent : TT::color(TT::data().paint.text);
    const int mid = height() / 2;
    int x = kPadLeft;
    p.drawPixmap(QRect(x, mid - kIcon / 2, kIcon, kIcon),
        IconUtil::pixmap(
            m_iconName, m_active ? accent : TT::color(TT::data().paint.icon), kIcon, devicePixelRatioF()));
    x += kIcon + 8;
    const QFont titleFont = TT::font(TT::data().titleSmall);
    p.setFont(titleFont);
    p.setPen(tone);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(m_titleText);
    p.drawText(QRect(x, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_titleText);
    x += titleWidth + 16;

    // The value stops 4 pixels before the end slot. In a row 360 wide the slot starts at 324 and
    // the value ends at 320.
    const int end = width() - kPadRight - kEnd - 4;
    if (!m_active) {
        // Centres the 16 pixel arrow in the 28 pixel slot, 6 pixels in from its left edge.
        p.drawPixmap(QRect(width() - kPadRight - kEnd + (kEnd - 16) / 2, mid - 8, 16, 16),
            IconUtil::pixmap(QStringLiteral("right"), TT::color(TT::data().paint.icon, 0.5), 16, devicePixelRatioF()));
    }
    // A long value shrinks down to 10 points before it is cut.
    QFont valueFont = TT::font(TT::data().bodyMedium);
    // A long title or a narrow row can leave no space at all; the room is then 0, not negative.
    const int room = std::max(0, end - x);
    // Handles fonts sized in pixels. From 14 it tries 13, 12, 11 and 10 and stops at the first
    // size that fits.
    while (valueFont.pixelSize() > 10 && QFontMetrics(valueFont).horizontalAdvance(m_valueText) > room) {
        valueFont.setPixelSize(valueFont.pixelSize() - 1);
    }
    // Handles fonts sized in points, for which pixelSize() returns -1 and the loop above does not
    // run.
    while (valueFont.pixelSize() <= 0 && valueFont.pointSizeF() > 10
        && QFontMetrics(valueFont).horizontalAdvance(m_valueText) > room) {
        valueFont.setPointSizeF(valueFont.pointSizeF() - 1);
    }
    p.setFont(valueFont);
    p.setPen(m_active ? accent : TT::color(TT::data().paint.text, 0.3));
    p.drawText(QRect(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignRight,
        QFontMetrics(valueFont).elidedText(m_valueText, Qt::ElideRight, room));
}

} // namespace tarnwick
