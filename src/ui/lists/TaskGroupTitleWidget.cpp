/*
 * Draws a group's title row as one button and lays a second button over the painted pill. setTitle
 * stores the content, places the pill button and starts the arrow's turn, whose steps reach the
 * painter through m_title.arrowAngle. Clicks only call the callbacks: the row does not change its
 * own expanded state, so the owner answers a toggle with a new setTitle.
 */
#include "ui/lists/TaskGroupTitleWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
// The batch button's press area over the painted pill: it draws only its keyboard focus.
class PillButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus()) {
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ToolkitTheme::color(ToolkitTheme::scheme().primary), 1.5));
        // The inset is half the pen's 1.5, so the stroke's outer edge meets the widget's edge and
        // is not clipped. A button of 60 by 24 gets an outline of 58.5 by 22.5 with radius 11.25.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};
} // namespace

TaskGroupTitleWidget::TaskGroupTitleWidget(QWidget *parent)
    : QAbstractButton(parent)
    , m_button(new PillButton(this))
    , m_arrow(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_arrow->setDuration(TaskRowPainter::kTitleArrowMs);
    m_arrow->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_arrow, &QVariantAnimation::valueChanged, this, [this](const QVariant &angle) {
        m_title.arrowAngle = angle.toDouble();
        update();
    });
    // At rest the angle is unset, and setTitle then derives it from `expanded`.
    connect(m_arrow, &QVariantAnimation::finished, this, [this] {
        m_title.arrowAngle.reset();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onToggle) {
            m_onToggle(!m_title.expanded);
        }
    });
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->hide();
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_onButtonTap) {
            m_onButtonTap();
        }
    });
    ToolkitTheme::follow(this, [this] { update(); });
}

void TaskGroupTitleWidget::setTitle(const TaskGroupTitle &title)
{
    const bool turned = title.expanded != m_title.expanded;
    // Read before m_title is replaced, since the new title brings its own arrowAngle. A group
    // closed again while its arrow stands at 40 degrees turns back from 40, not from 90.
    const double from = m_title.arrowAngle.value_or(m_title.expanded ? 90.0 : 0.0);
    m_title = title;
    setAccessibleName(title.title);
    m_button->setText(title.decoration.buttonText);
    m_button->setAccessibleName(title.decoration.buttonText);
    m_button->setVisible(!title.decoration.buttonText.isEmpty());
    if (turned) {
        m_arrow->stop();
        m_arrow->setStartValue(from);
        m_arrow->setEndValue(title.expanded ? 90.0 : 0.0);
        m_title.arrowAngle = from;
        m_arrow->start();
    } else if (m_arrow->state() == QAbstractAnimation::Running) {
        // New content during a turn, such as a changed count, must not make the arrow jump: the
        // running angle is put back into the new title.
        m_title.arrowAngle = m_arrow->currentValue().toDouble();
    }
    placeButton();
    update();
}

QSize TaskGroupTitleWidget::sizeHint() const
{
    return { 240, TaskRowPainter::kTitleRowHeight };
}

void TaskGroupTitleWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TaskRowPainter::paintGroupTitle(&p, rect(), m_title);
}

void TaskGroupTitleWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeButton();
}

void TaskGroupTitleWidget::placeButton()
{
    // The rectangle depends on both the row's size and the title, so this runs after each change
    // of either.
    m_button->setGeometry(TaskRowPainter::groupButtonRect(rect(), m_title));
}

} // namespace tarnwick
