/*
 * Paints one cell of a calendar picker, either a day with its lunar line and badge or a period
 * such as a month. The cell keeps no copy of what it shows: each paint takes the date, selection
 * and bounds from context() and has CalendarCellRule work out texts, flags and opacity. The one
 * piece of state kept here is the strength of today's circle, which contextChanged sets or
 * animates and paintDay reads. Both a context change and new holiday data end in update(), so
 * painting is where they become visible.
 */
#include "ui/toolkit/CalendarCellWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/calendar/FestivalUtil.h"
#include "core/shell/ReadableColors.h"

#include <QLocale>
#include <QPainter>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
constexpr int kFadeMs = 300;
// Inset on each side of the cell, in pixels.
constexpr int kMargin = 2;
constexpr int kBadgeFontPixels = 10;
constexpr double kLunarFontSize = 8;

bool chineseInterface()
{
    // Compares the language alone, so Chinese of any script or territory counts.
    return QLocale().language() == QLocale::Chinese;
}
} // namespace

CalendarCellWidget::CalendarCellWidget(QWidget *parent)
    : DatePickerCell(parent)
    , m_fade(new QVariantAnimation(this))
{
    m_fade->setDuration(kFadeMs);
    // Each step stores the strength before asking for a repaint, so paintDay sees the value of
    // that step.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_circle = v.toDouble();
        update();
    });
    // A repaint is enough here, as dayCell() asks for the rest state again on each call.
    // QWidget::update is overloaded, hence qOverload to pick the one without arguments.
    connect(&globalProviderContainer().read(chineseHolidayProvider), &NotifierBase::changed, this,
        qOverload<>(&QWidget::update));
}

CalendarCellRule::DayCell CalendarCellWidget::dayCell() const
{
    const DatePickerCellContext &c = context();
    return CalendarCellRule::dayCell(c.date, c.selected, Clock::instance().today(), c.earliest, c.latest,
        FestivalUtil::getDayRestState(c.date), chineseInterface());
}

void CalendarCellWidget::contextChanged(const DatePickerCellContext &previous)
{
    const DatePickerCellContext &c = context();
    const double target = c.view == DateRangePickerView::month && dayCell().todayCircle ? 1.0 : 0.0;
    // A new date or view shows its state at once; only a change on the same cell (a selection
    // coming or going) fades.
    if (previous.date != c.date || previous.view != c.view) {
        // Stopped first, or a fade begun for the previous date would go on overwriting m_circle.
        m_fade->stop();
        m_circle = target;
    } else {
        const bool running = m_fade->state() == QAbstractAnimation::Running;
        // While a fade runs, its end value is compared rather than m_circle, so a further change
        // with the same target doesn't restart it. Fading to 1 and now at 0.4, a target of 1 lets
        // it run on, while a target of 0 fades from 0.4 back to 0, without a jump.
        if (target != (running ? m_fade->endValue().toDouble() : m_circle)) {
            m_fade->stop();
            m_fade->setStartValue(m_circle);
            m_fade->setEndValue(target);
            m_fade->start();
        }
    }
    // Needed without a fade too: selection or bounds may have changed while the circle stays as it
    // was.
    update();
}

void CalendarCellWidget::paintEvent(QPaintEvent *)
{
    if (!context().date.isValid()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (context().view == DateRangePickerView::month) {
        paintDay(p);
    } else {
        paintPeriodCell(p);
    }
}

void CalendarCellWidget::paintDay(QPainter &p)
{
    const ColorScheme &s = ToolkitTheme::data().scheme;
    const CalendarCellRule::DayCell cell = dayCell();
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // Tests the strength rather than cell.todayCircle, so that the circle is still drawn while it
    // fades out.
    if (m_circle > 0) {
        // The largest circle that leaves 2 pixels at the shorter side: a cell of 48 × 40 gets a
        // diameter of 36, placed at (6, 2).
        const double d = std::min(width(), height()) - 4.0;
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(ReadableColors::of(s).today, cell.opacity * m_circle));
        p.drawEllipse(QRectF(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d));
    }

    // The day number over the lunar line, centred as one column.
    const QFont dayFont = ToolkitTheme::font(ToolkitTheme::data().bodyMedium);
    TextStyle lunarStyle = ToolkitTheme::data().labelSmall;
    lunarStyle.size = kLunarFontSize;
    const QFont lunarFont = ToolkitTheme::font(lunarStyle);
    const QFontMetricsF dm(dayFont);
    const QFontMetricsF lm(lunarFont);
    const bool hasLabel = cell.label.kind != CalendarCellRule::LabelKind::none;
    const double total = dm.height() + (hasLabel ? lm.height() : 0);
    const double top = area.center().y() - total / 2;

    QColor dayColor = ToolkitTheme::color(s.onSurface, cell.opacity);
    // Selection goes before today, so today, once selected, takes the selected text colour. Only
    // the text changes here; this method draws no fill for a selection.
    if (cell.selected) {
        dayColor = ToolkitTheme::color(s.onPrimary, cell.opacity);
    } else if (cell.today) {
        dayColor = ToolkitTheme::color(ReadableColors::of(s).onToday, cell.opacity);
    }
    p.setFont(dayFont);
    p.setPen(dayColor);
    p.drawText(
        QRectF(area.left(), top, area.width(), dm.height()), Qt::AlignCenter, QString::number(cell.day));

    if (hasLabel) {
        QColor lunarColor;
        if (cell.selected) {
            lunarColor = ToolkitTheme::color(s.onPrimary, cell.opacity);
        } else if (cell.today) {
            lunarColor = ToolkitTheme::color(ReadableColors::of(s).onToday, cell.opacity);
        } else if (cell.label.kind == CalendarCellRule::LabelKind::lunarDay) {
            lunarColor = ToolkitTheme::color(ToolkitTheme::data().paint.hint, cell.opacity);
        } else {
            lunarColor = ToolkitTheme::color(ToolkitTheme::data().paint.accentText, cell.opacity);
        }
        p.setFont(lunarFont);
        p.setPen(lunarColor);
        const QRectF line(area.left(), top + dm.height(), area.width(), lm.height());
        // A name wider than the cell ends in an ellipsis instead of running into the neighbouring
        // cell.
        p.drawText(line, Qt::AlignCenter, lm.elidedText(cell.label.text, Qt::ElideRight, line.width()));
    }

    // Drawn last, so that the badge lies over the circle and the texts in the top right corner.
    if (cell.badge != CalendarCellRule::Badge::none) {
        paintBadge(p, QRectF(width() - 2 - kBadgeSize, 2, kBadgeSize, kBadgeSize), cell.badge, cell.opacity);
    }
}

void CalendarCellWidget::paintBadge(
    QPainter &p, const QRectF &box, CalendarCellRule::Badge badge, double opacity)
{
    const ReadableColors &paint = ReadableColors::of(ToolkitTheme::scheme());
    // Callers share their painter with this method; save and restore keep their pen, brush, font
    // and render hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Any badge other than rest gets the work fill, so callers leave out Badge::none beforehand,
    // as paintDay does.
    p.setBrush(ToolkitTheme::color(badge == CalendarCellRule::Badge::rest ? paint.restBadge : paint.workBadge, opacity));
    p.drawEllipse(box);
    QFont font = ToolkitTheme::font(ToolkitTheme::data().labelMedium, 700);
    font.setPixelSize(kBadgeFontPixels);
    p.setFont(font);
    p.setPen(ToolkitTheme::color(0xFFFFFFFF, opacity));
    p.drawText(box, Qt::AlignCenter, CalendarCellRule::badgeText(badge));
    p.restore();
}

void CalendarCellWidget::paintPeriodCell(QPainter &p)
{
    const DatePickerCellContext &c = context();
    const CalendarCellRule::PeriodCell cell
        = CalendarCellRule::monthPickerPeriodCell(c.view, c.date, c.selected, c.earliest, c.latest);
    paintPeriod(p, QRectF(rect()).adjusted(8, 8, -8, -8), cell.text, cell.selected, cell.opacity, 16);
}

} // namespace tarnwick
