/*
 * Paints the timer's current time on black and moves it about. A change in the controller only
 * repaints; the repeating timer and each resize go through move(), which picks a new place and
 * then repaints. Showing and hiding the page switch the window's caption buttons to and from their
 * over-black look, and a left click pops the root navigator.
 */
#include "ui/focus/ImmersiveFocusPage.h"

#include "core/base/ProviderContainer.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/focus/FocusRingGeometry.h"
#include "core/focus/TomatoController.h"
#include "core/shell/ReadableColors.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/LeaveGesture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

namespace tarnwick {

ImmersiveFocusPage::ImmersiveFocusPage(QWidget *parent)
    : QWidget(parent)
    , m_controller(globalProviderContainer().read(tomatoTimerControllerProvider))
{
    setObjectName(QStringLiteral("ImmersiveFocusPage"));
    // Qt then skips clearing the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    // A click anywhere leaves the page.
    markAsLeaveControl(this);
    connect(&m_controller, &NotifierBase::changed, this, qOverload<>(&QWidget::update));
    m_mover.setInterval(kMoveMs);
    connect(&m_mover, &ClockTimer::timeout, this, [this] { move(); });
    m_mover.start();
}

QString ImmersiveFocusPage::timeText() const
{
    const TomatoState &s = m_controller.value();
    return MyTimeUtil::getCurrentTimeStr(s.type == TomatoType::tomato, s.elapsed, s.currentMaxLength());
}

QColor ImmersiveFocusPage::timeColor() const
{
    const bool dark = ToolkitTheme::data().dark();
    if (m_controller.value().phase == TomatoPhase::working) {
        // The theme colour as far as it reads on the black page (dimmed in dark mode): a dark seed
        // such as grape would otherwise vanish into the black.
        return ToolkitTheme::color(ReadableColors::of(ToolkitTheme::scheme()).accentOnBlack);
    }
    QColor white(Qt::white);
    white.setAlphaF(dark ? 0.54 : 0.7);
    return white;
}

ImmersiveFocusPage::~ImmersiveFocusPage()
{
    // By the time the base destructor hides the widget, this class's hideEvent override is no
    // longer reached, so the buttons are put back here. After an earlier hide this does nothing,
    // as m_buttons is already null.
    setCaptionOverBlack(false);
}

void ImmersiveFocusPage::setCaptionOverBlack(bool overBlack)
{
    // Switching on looks the buttons up and remembers them; switching off uses the remembered
    // ones, so the same object is restored. The QPointer turns null if they are destroyed first.
    if (RealWindowButtons *buttons = overBlack ? RealWindowButtons::of(this) : m_buttons.data()) {
        buttons->setOverBlack(overBlack);
        m_buttons = overBlack ? buttons : nullptr;
    }
}

void ImmersiveFocusPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page's black reaches under the window's caption buttons.
    setCaptionOverBlack(true);
}

void ImmersiveFocusPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setCaptionOverBlack(false);
}

namespace {
std::optional<QPointF> &fixedPlacement()
{
    // One value shared by all pages; a page picks up a change at its next move(), not at once.
    static std::optional<QPointF> fractions;
    return fractions;
}
} // namespace

void ImmersiveFocusPage::fixPlacement(std::optional<QPointF> fractions)
{
    fixedPlacement() = fractions;
}

void ImmersiveFocusPage::move()
{
    // Without a size there is no room to place the time in; the resize that brings one calls
    // move() again.
    if (width() <= 0 || height() <= 0) {
        return;
    }
    auto *random = QRandomGenerator::global();
    const QPointF at = fixedPlacement().value_or(QPointF(random->generateDouble(), random->generateDouble()));
    m_position = FocusRingGeometry::immersivePosition(QSizeF(size()), at.x(), at.y());
    update();
}

void ImmersiveFocusPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The old place was worked out for the old size and could lie outside a smaller window.
    move();
}

void ImmersiveFocusPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    QFont font(QStringLiteral("HarmonyOS_Sans_Condensed"));
    font.setPixelSize(100);
    font.setBold(true);
    p.setFont(font);
    p.setPen(timeColor());
    const QFontMetrics metrics(font);
    // drawText takes the baseline's start, so the ascent is added to make m_position the top of
    // the text line.
    p.drawText(m_position + QPointF(0, metrics.ascent()), timeText());
}

void ImmersiveFocusPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (Navigator *nav = Navigator::root()) {
            nav->pop();
        }
    }
}

} // namespace tarnwick
