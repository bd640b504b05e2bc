#include "ui/entry/TimeSettingItemWidget.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

TimeSettingItemWidget::TimeSettingItemWidget(const QString &iconName, const QString &title,
    std::function<void()> onTap, std::function<void()> onClear, double radiusTop, double radiusBottom,
    QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_radiusTop(radiusTop)
    , m_radiusBottom(radiusBottom)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(8);
    m_icon = new QLabel(this);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_value = new QLabel(this);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setObjectName(QStringLiteral("itemValue"));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_arrow = new QLabel(this);
    m_clear = new SmallIconButton(
        IconUtil::icon(QStringLiteral("close"), TT::color(TT::scheme().primary), 16), [] { return QColor(Qt::transparent); },
        [onClear] {
            if (onClear) {
                onClear();
            }
        },
        28, this);
    m_clear->setObjectName(QStringLiteral("itemClear"));
    for (QLabel *label : { m_icon, m_title, m_value, m_arrow }) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    row->addWidget(m_icon);
    row->addWidget(m_title);
    row->addWidget(m_value, 1);
    row->addWidget(m_arrow);
    row->addWidget(m_clear);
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
    const QColor primary = TT::color(TT::scheme().primary);
    const QColor text = TT::color(TT::data().paint.text);
    const QColor tone = m_active ? primary : text;
    m_icon->setPixmap(IconUtil::pixmap(m_iconName, m_active ? primary : TT::color(TT::data().paint.icon), 20,
        devicePixelRatioF()));
    m_title->setFont(TT::font(TT::data().titleSmall));
    TT::setTextColor(m_title, tone);
    m_value->setFont(TT::font(TT::data().bodyMedium));
    TT::setTextColor(m_value, m_active ? primary : TT::color(TT::data().paint.text, 0.3));
    m_arrow->setPixmap(
        IconUtil::pixmap(QStringLiteral("right"), TT::color(TT::data().paint.icon, 0.5), 16, devicePixelRatioF()));
    m_arrow->setVisible(!m_active);
    m_clear->setIcon(IconUtil::icon(QStringLiteral("close"), primary, 16));
    m_clear->setVisible(m_active);
    elideValue();
    update();
}

void TimeSettingItemWidget::elideValue()
{
    // Long values shrink down to 10 points before they are cut.
    QFont font = TT::font(TT::data().bodyMedium);
    const int room = std::max(0, m_value->width());
    while (font.pointSizeF() > 10 && QFontMetrics(font).horizontalAdvance(m_valueText) > room) {
        font.setPointSizeF(font.pointSizeF() - 1);
    }
    m_value->setFont(font);
    m_value->setText(QFontMetrics(font).elidedText(m_valueText, Qt::ElideRight, room));
    m_value->setToolTip(m_valueText);
}

void TimeSettingItemWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    elideValue();
}

void TimeSettingItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const HarmonyRectangleBorder border(
        HarmonyRectangleBorder::Radii { m_radiusTop, m_radiusTop, m_radiusBottom, m_radiusBottom });
    QColor fill = TT::color(TT::scheme().surfaceContainerHigh);
    border.paint(p, rect(), fill);
    if (isDown() || underMouse()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(border.path(rect()), TT::color(TT::scheme().onSurface, isDown() ? 0.12 : 0.05));
    }
}

} // namespace tarnwick
