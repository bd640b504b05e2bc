/*
 * Paints the date cells of the single-date dialog and opens the two modal date dialogs around a
 * DateRangePicker. The single-date dialog uses these cells, closes on a pick and then passes the
 * date on. The range dialog keeps the picker's plain cells, records each range as it is tapped and
 * reports it only on OK. A cell repaints when its context changes or when the holiday notifier
 * reports a change, and it reads the lunar setting afresh on each paint.
 */
#include "ui/toolkit/DialogCellWidget.h"

#include "ui/toolkit/CalendarCellWidget.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/calendar/FestivalUtil.h"
#include "core/shell/ReadableColors.h"

#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// The schedule settings the dialog reads, by their keys and defaults in the settings store.
qint64 weekStartSetting()
{
    return SpUtil::getInt(QStringLiteral("week_start_from"), 0);
}

bool showLunarSetting()
{
    return SpUtil::getBool(QStringLiteral("schedule_show_lunar"), true);
}

constexpr int kDayColumnHeight = 34;
constexpr int kPickerHeight = 340;
// The days the date dialogs reach.
const QDate kDialogEarliest(1970, 1, 1);
// Both limits are inclusive in the picker, so 1 January 2038 itself can be picked.
const QDate kDialogLatest(2038, 1, 1);
} // namespace

// A given day counts only within 1 to 7; anything else falls back to the setting, where 0 means
// Sunday (7) and any other value Monday (1). A given 9 with setting 0 therefore yields 7.
int dateDialogFirstDayOfWeek(std::optional<int> given, qint64 startFromSetting)
{
    if (given && *given >= 1 && *given <= 7) {
        return *given;
    }
    return startFromSetting == 0 ? 7 : 1;
}

DialogCellWidget::DialogCellWidget(QWidget *parent)
    : DatePickerCell(parent)
{
    // The qOverload picks the update() without arguments. With the cell as receiver, Qt drops the
    // connection when the cell is destroyed.
    connect(&globalProviderContainer().read(chineseHolidayProvider), &NotifierBase::changed, this,
        qOverload<>(&QWidget::update));
}

void DialogCellWidget::paintEvent(QPaintEvent *)
{
    const DatePickerCellContext &c = context();
    if (!c.date.isValid()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (c.view == DateRangePickerView::month) {
        paintDay(p);
        return;
    }
    // Only the first selected date is passed on; value(0) gives an invalid date when the list is
    // empty, where at(0) would fail. Opacity is fixed at 1.0, so periods outside the limits are
    // not faded here.
    const CalendarCellRule::PeriodCell cell
        = CalendarCellRule::dialogPeriodCell(c.view, c.date, c.selected.value(0));
    paintPeriod(p, QRectF(rect()).adjusted(4, 4, -4, -4), cell.text, cell.selected, 1.0, 8);
}

void DialogCellWidget::paintDay(QPainter &p)
{
    const ColorScheme &s = TT::scheme();
    const ReadableColors &readable = ReadableColors::of(s);
    const DatePickerCellContext &c = context();
    const bool selected = c.selected.contains(c.date);
    // Today has its own mark, a tone apart from the selected day's fill (which the picker paints
    // under the cell); the selected day shows only the selection, also when it is today.
    const bool today = c.date == Clock::instance().today() && !selected;
    const bool lunar = showLunarSetting();

    // A column at the top of the cell, 2 from its top: the day number and the lunar line.
    const QFont dayFont = TT::font(TT::data().labelLarge);
    const QFont lunarFont = TT::font(TT::data().labelSmall);
    const QFontMetricsF lm(lunarFont);
    // Centres the 34-high column but keeps it at least 2 from the top: a cell 50 high gives 8,
    // while one 36 high would give 1 and is raised to 2.
    const double columnTop = qMax(2.0, (height() - kDayColumnHeight) / 2.0);
    // The lunar line takes its font height out of the column and the number gets the rest. With
    // lunar text off, the number is centred in the whole column.
    const double dayHeight = lunar ? kDayColumnHeight - lm.height() : kDayColumnHeight;
    const QRectF dayRect(0, columnTop, width(), dayHeight);
    if (today) {
        // Behind the whole column: its lines are drawn in the on-primary colour.
        const double d = qMin(width(), height()) - 4.0;
        const QPointF centre(width() / 2.0, columnTop + kDayColumnHeight / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(TT::color(readable.today));
        p.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
    }
    // The on-today value is used only when the day is today and not selected; other days take
    // their own colours below.
    const QColor emphasised = TT::color(selected ? s.onPrimary : readable.onToday);
    p.setFont(dayFont);
    p.setPen(selected || today ? emphasised : TT::color(s.onSurface));
    p.drawText(dayRect, Qt::AlignCenter, QString::number(c.date.day()));

    if (lunar) {
        const CalendarCellRule::DayLabel label = CalendarCellRule::dayLabel(c.date);
        QColor color = TT::color(TT::data().paint.hint);
        if (selected || today) {
            // The festival accent yields to selection and today, since the label then lies on a
            // filled disc and needs the matching text colour.
            color = emphasised;
        } else if (label.kind == CalendarCellRule::LabelKind::festival) {
            color = TT::color(TT::data().paint.accentText);
        }
        p.setFont(lunarFont);
        p.setPen(color);
        const QRectF line(2, dayRect.bottom(), width() - 4, lm.height());
        // Long festival names are cut with an ellipsis to the cell width less 2 on each side, so
        // they do not run into neighbouring days.
        p.drawText(line, Qt::AlignCenter, lm.elidedText(label.text, Qt::ElideRight, line.width()));
    }

    const CalendarCellRule::Badge badge = CalendarCellRule::badge(
        FestivalUtil::getDayRestState(c.date), QLocale().language() == QLocale::Chinese);
    // Painted last, in the top right corner, so it lies over the today disc where they overlap.
    if (badge != CalendarCellRule::Badge::none) {
        // The calendar's badge, in the size and fills its white text reads on.
        CalendarCellWidget::paintBadge(
            p, QRectF(width() - 2 - CalendarCellWidget::kBadgeSize, 2, CalendarCellWidget::kBadgeSize, CalendarCellWidget::kBadgeSize), badge, 1.0);
    }
}

// With navigation off, picking happens in the initial view itself: in the year view a tap on a
// month hands on that month's first day.
ModalLayer *DialogUtil::showDateSelectDialog(QWidget *context, bool allowViewNavigation,
    DateRangePickerView initialView, std::function<void(const QDate &)> onSelected,
    DateSelectDialogOptions options)
{
    const QDate today = Clock::instance().today();
    DateRangePicker::Options o;
    o.view = initialView;
    o.earliest = kDialogEarliest;
    o.latest = kDialogLatest;
    o.allowViewNavigation = allowViewNavigation;
    o.firstDayOfWeek = dateDialogFirstDayOfWeek(options.firstDayOfWeek, weekStartSetting());
    o.headerAlignment = Qt::AlignLeft;
    o.headerStyle = &ThemeData::titleMedium;
    o.weekdayStyle = &ThemeData::labelLarge;
    o.displayDate = options.displayDateTime.isValid() ? options.displayDateTime : today;
    // When no date is given, today starts out selected, so it shows the selection circle instead
    // of the today mark.
    o.selectedDate = options.selectDateTime.isValid() ? options.selectDateTime : today;
    o.cellBuilder = [](QWidget *parent) -> DatePickerCell * { return new DialogCellWidget(parent); };
    auto *picker = new DateRangePicker(std::move(o));
    picker->setObjectName(QStringLiteral("datePicker"));
    picker->setMinimumHeight(kPickerHeight);

    DialogOptions frame;
    frame.padding = QMargins(0, 8, 0, 8);
    frame.dialogWidth = DialogWidth::large;
    frame.wrapContentInScrollView = false;
    ModalLayer *layer = showCustomDialog(context, picker, std::move(frame));
    if (!layer) {
        return nullptr;
    }
    // A pick closes the dialog first, then hands the date on.
    QPointer<ModalLayer> guard(layer);
    // The layer is the connection's context, so the handler ends with it. A date arriving when the
    // layer is gone or no longer open is dropped.
    QObject::connect(picker, &DateRangePicker::dateSelected, layer, [guard, onSelected](const QDate &date) {
        if (!guard || !guard->isOpen()) {
            return;
        }
        guard->dismiss();
        if (onSelected) {
            onSelected(date);
        }
    });
    return layer;
}

ModalLayer *DialogUtil::showDateRangeSelectDialog(QWidget *context, const QDate &start, const QDate &end,
    std::function<void(std::optional<DateRangeSelection>)> onSelected)
{
    DateRangePicker::Options o;
    // Week start is fixed to Sunday here and does not follow the setting. An invalid start opens
    // the picker on today's month.
    o.selectionMode = DateRangePicker::SelectionMode::range;
    o.view = DateRangePickerView::month;
    o.earliest = kDialogEarliest;
    o.latest = kDialogLatest;
    o.firstDayOfWeek = 7;
    o.headerAlignment = Qt::AlignHCenter;
    o.headerStyle = &ThemeData::titleMedium;
    o.rangeStart = start;
    o.rangeEnd = end;
    auto *picker = new DateRangePicker(std::move(o));
    picker->setObjectName(QStringLiteral("datePicker"));
    picker->setMinimumHeight(kPickerHeight);

    // OK hands on the last range picked, and no selection when the user picked none.
    auto chosen = std::make_shared<std::optional<DateRangeSelection>>();
    // Every tap overwrites the stored range, so after a first tap it holds a start with an invalid
    // end. The shared pointer keeps the value alive for both handlers after this function returns.
    QObject::connect(
        picker, &DateRangePicker::rangeSelected, picker, [chosen](const QDate &s, const QDate &e) {
            *chosen = DateRangeSelection { s, e };
        });

    DialogOptions frame;
    frame.padding = QMargins(0, 8, 0, 0);
    frame.dialogWidth = DialogWidth::large;
    frame.wrapContentInScrollView = false;
    frame.onOk = [chosen, onSelected] {
        if (onSelected) {
            // Dates passed in as start and end are not copied into chosen, so OK without a tap
            // yields an empty optional even when a range was showing.
            onSelected(*chosen);
        }
    };
    frame.onCancel = [] {};
    return showCustomDialog(context, picker, std::move(frame));
}

} // namespace tarnwick
