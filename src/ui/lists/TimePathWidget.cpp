/*
 * Draws a row of chips, each standing for one day range, and lets a click pick the range. The
 * chips hold only their key: which one is outlined is read from currentTimeSelectedProvider at
 * each paint. A click writes the providers, and the provider's changed signal then repaints the
 * chips, so the old outline goes as the new one comes without the chips knowing each other.
 */
#include "ui/lists/TimePathWidget.h"

#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/lists/ListState.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

TimePathItem::TimePathItem(QString key, QWidget *parent)
    : QWidget(parent)
    , m_key(std::move(key))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(labelOf(m_key));
    // QWidget::update has several overloads; qOverload<>() picks the one without arguments.
    connect(&globalProviderContainer().read(currentTimeSelectedProvider), &NotifierBase::changed, this,
        qOverload<>(&QWidget::update));
    ToolkitTheme::follow(this, [this] { update(); });
}

QString TimePathItem::labelOf(const QString &key)
{
    if (key == CurrentShowTime::today) {
        return QStringLiteral("今天");
    }
    if (key == CurrentShowTime::tomorrow) {
        return QStringLiteral("明天");
    }
    if (key == CurrentShowTime::thisWeek) {
        return QStringLiteral("本周");
    }
    if (key == CurrentShowTime::nextWeek) {
        return QStringLiteral("下周");
    }
    if (key == CurrentShowTime::noDate) {
        return QStringLiteral("无日期");
    }
    // An unknown key is its own label, so a chip never ends up blank for it.
    return key;
}

bool TimePathItem::isCurrent() const
{
    return globalProviderContainer().read(currentTimeSelectedProvider).value() == m_key;
}

QSize TimePathItem::sizeHint() const
{
    // With a text 42 wide the hint is 66; paintEvent takes 1 off the left and 9 off the right,
    // which leaves a chip of 56, or 7 on either side of the text. A change of the padding has to
    // be made in both places.
    const QFontMetrics fm(ToolkitTheme::font(ToolkitTheme::data().titleSmall));
    // The chip and the 8 of space after it.
    return QSize(8 + fm.horizontalAdvance(labelOf(m_key)) + 8 + 8, fm.height() + 8 + 4);
}

void TimePathItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = ToolkitTheme::scheme();
    // The inset of 1 keeps the outer half of the 2 wide outline inside the widget.
    const QRectF chip = QRectF(rect().adjusted(1, 1, -8 - 1, -1));
    p.setBrush(ToolkitTheme::color(scheme.surface));
    const QColor accent = ToolkitTheme::color(ToolkitTheme::data().paint.accentText);
    p.setPen(isCurrent() ? QPen(accent, 2) : Qt::NoPen);
    p.drawRoundedRect(chip, 8, 8);
    p.setFont(ToolkitTheme::font(ToolkitTheme::data().titleSmall));
    p.setPen(accent);
    p.drawText(chip, Qt::AlignCenter, labelOf(m_key));
}

void TimePathItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the widget selects nothing, so a press can be called off by moving away.
    // The space after the chip counts as inside.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        auto &c = globalProviderContainer();
        c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::time);
        c.read(currentTimeSelectedProvider).setTime(m_key);
    }
}

TimePathWidget::TimePathWidget(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    // Each chip brings its own 8 of space at the end, hence no spacing, and a right margin of 8
    // that adds up to the 16 of the left.
    layout->setContentsMargins(16, 0, 8, 0);
    layout->setSpacing(0);
    for (const QString &key : { CurrentShowTime::today, CurrentShowTime::tomorrow, CurrentShowTime::thisWeek,
             CurrentShowTime::nextWeek, CurrentShowTime::noDate }) {
        auto *item = new TimePathItem(key, row);
        m_items.append(item);
        layout->addWidget(item);
    }
    // The row is widened to the viewport; the stretch takes the surplus and keeps the chips
    // together at the left.
    layout->addStretch(1);
    // The scroll area takes ownership of the row, and with it the chips.
    setWidget(row);
    viewport()->setAutoFillBackground(false);
    setFixedHeight(row->sizeHint().height());
}

} // namespace tarnwick
