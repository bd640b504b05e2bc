/*
 * Paints equal label segments with a pill behind the chosen one, and reports presses by index. A
 * press changes nothing here: the owner's callback has to call setSelected, which moves the pill.
 * The painted left edge is state of its own, written by the slide animation and by a resize, while
 * the selected index already names the new choice during the slide. The pill's width and resting
 * place come from ListGeometry for the current width.
 */
#include "ui/toolkit/SimpleToggleSwitch.h"

#include "core/toolkit/ListGeometry.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
constexpr double kPillHeight = 12;
constexpr double kPillBottom = 4;
} // namespace

SimpleToggleSwitch::SimpleToggleSwitch(int selected, const QStringList &labels,
    std::function<void(int)> onChanged, double indicatorWidth, double itemWidth, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
    , m_onChanged(std::move(onChanged))
    , m_indicatorWidth(indicatorWidth)
    , m_itemWidth(itemWidth)
    , m_selected(selected)
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("SimpleToggleSwitch"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_slide->setDuration(300);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_pillLeft = v.toDouble();
        update();
    });
    // A fixed size of zero keeps layouts from giving room to an empty switch; the other methods
    // that divide by the label count or draw text check for empty labels themselves.
    if (labels.isEmpty()) {
        setFixedSize(0, 0);
    }
}

QSize SimpleToggleSwitch::sizeHint() const
{
    if (m_labels.isEmpty()) {
        return QSize(0, 0);
    }
    const QFontMetrics fm(TT::font(TT::data().titleSmall));
    // The 16 added to the font height are the 8 pixels above and below the text that paintEvent
    // leaves.
    return QSize(qRound(m_itemWidth * m_labels.size()), fm.height() + 16);
}

double SimpleToggleSwitch::pillLeftFor(int index) const
{
    return ListGeometry::togglePill(
        static_cast<int>(m_labels.size()), index, m_itemWidth, m_indicatorWidth, width())
        .pillLeft;
}

QRectF SimpleToggleSwitch::indicatorRect() const
{
    const auto pill = ListGeometry::togglePill(
        static_cast<int>(m_labels.size()), m_selected, m_itemWidth, m_indicatorWidth, width());
    // Measured from the bottom: in a switch 40 high the pill spans 24 to 36. Its left edge is the
    // resting one, not the one of a running slide.
    return QRectF(pill.pillLeft, height() - kPillBottom - kPillHeight, pill.pillWidth, kPillHeight);
}

void SimpleToggleSwitch::setSelected(int index)
{
    // Setting the same index again must not restart the slide, so an owner may pass its state on
    // repeatedly.
    if (index == m_selected) {
        return;
    }
    m_selected = index;
    m_slide->stop();
    // Starting from the painted edge lets a choice made in mid-slide carry on from where the pill
    // is.
    m_slide->setStartValue(m_pillLeft);
    m_slide->setEndValue(pillLeftFor(index));
    m_slide->start();
}

void SimpleToggleSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The resting place depends on the width, so it is set directly, without a slide. This also
    // gives the pill its first position, as the constructor does not know the final width.
    m_pillLeft = pillLeftFor(m_selected);
}

void SimpleToggleSwitch::paintEvent(QPaintEvent *)
{
    if (m_labels.isEmpty()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pill = ListGeometry::togglePill(
        static_cast<int>(m_labels.size()), m_selected, m_itemWidth, m_indicatorWidth, width());
    // The pill sits behind the labels, near their bottom.
    HarmonyCircleBorder().paint(p,
        QRectF(m_pillLeft, height() - kPillBottom - kPillHeight, pill.pillWidth, kPillHeight),
        TT::color(TT::scheme().primary, 0.5));
    p.setFont(TT::font(TT::data().titleSmall));
    p.setPen(TT::color(TT::scheme().onSurface));
    for (int i = 0; i < m_labels.size(); ++i) {
        p.drawText(
            QRectF(i * pill.segmentWidth, 8, pill.segmentWidth, height() - 16), Qt::AlignCenter, m_labels[i]);
    }
}

void SimpleToggleSwitch::mousePressEvent(QMouseEvent *event)
{
    if (m_labels.isEmpty()) {
        return;
    }
    // Segments shrink when the widget is narrower than its items ask for. Three items of 80 in a
    // width of 180 get 60 each, so a press at 130 is index 2. In a width of 300 they keep 80, and
    // a press at 250 gives index 3, which the check below drops. Painting takes its segment width
    // from ListGeometry, so a change to either has to keep the two in step.
    const double segment = std::min(m_itemWidth * m_labels.size(), double(width())) / m_labels.size();
    const int index = static_cast<int>(event->position().x() / segment);
    if (index >= 0 && index < m_labels.size() && m_onChanged) {
        m_onChanged(index);
    }
}

} // namespace tarnwick
