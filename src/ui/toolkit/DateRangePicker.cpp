/*
 * Lays out, paints and drives a paged calendar that picks a day or a range. Page turns and view
 * changes go through the controller, whose changed signal runs rebuildPage: it computes the slots,
 * then refreshes, shows or hides and places a fixed pool of cell widgets. Taps reach tapDate
 * through an event filter on the cells, which either alters the selection and emits a signal or
 * moves the controller one view down. The picker paints the weekday names and the month view's
 * selection on its own surface, and the child cells draw their text over it. Slots and cells are
 * matched by index, so slot i is what cell i shows.
 */
#include "ui/toolkit/DateRangePicker.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/Clock.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QTransform>
#include <QWheelEvent>

namespace tarnwick {

namespace {
constexpr int kHeaderHeight = DatePickerRule::kHeaderHeight;
constexpr int kWeekdayHeight = DatePickerRule::kWeekdayHeight;
constexpr int kRangeArrowSize = 32;
// Six weeks of seven days. This is also the size of the cell pool, which the smaller period views
// reuse.
constexpr int kMonthCells = 42;
constexpr int kPeriodCells = 12;
constexpr int kSideInset = DatePickerRule::kSideInset;

// The picker's own cells: the day number, or the month, year or decade, with today in the
// primary colour and a selected period filled.
class PlainPickerCell : public DatePickerCell
{
public:
    using DatePickerCell::DatePickerCell;

protected:
    // Only the text is painted for a day, since the picker has already drawn the circle or tint
    // underneath. Other views fill their own box through paintPeriod.
    void paintEvent(QPaintEvent *) override
    {
        const DatePickerCellContext &c = context();
        if (!c.date.isValid()) {
            return;
        }
        const ColorScheme &s = ToolkitTheme::data().scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double opacity = CalendarCellRule::opacity(c.date, c.earliest, c.latest);
        if (c.view == DateRangePickerView::month) {
            // Context holds just the two ends of a range, so days between them keep their normal
            // text colour on the tint.
            const bool selected = c.selected.contains(c.date);
            const bool today = c.date == Clock::instance().today();
            QFont f = ToolkitTheme::font(ToolkitTheme::data().bodyMedium);
            f.setBold(today);
            p.setFont(f);
            const PaintColors &paint = ToolkitTheme::data().paint;
            // Selection wins over today for the colour, because the text then lies on the primary
            // circle. Today stays bold either way.
            p.setPen(ToolkitTheme::color(selected ? s.onPrimary : today ? paint.accentText : paint.text, opacity));
            p.drawText(rect(), Qt::AlignCenter, QString::number(c.date.day()));
            return;
        }
        const CalendarCellRule::PeriodCell cell
            = CalendarCellRule::monthPickerPeriodCell(c.view, c.date, c.selected, c.earliest, c.latest);
        // The year view replaces the rule's text with the month number, so March reads "3月".
        // Decade and century cells keep the text of the rule.
        const QString text
            = c.view == DateRangePickerView::year ? QStringLiteral("%1月").arg(c.date.month()) : cell.text;
        paintPeriod(p, QRectF(rect()).adjusted(8, 8, -8, -8), text, cell.selected, cell.opacity, 16);
    }
};

// Builds both arrows from the one right-pointing image, with a faded pixmap for the disabled state
// that rebuildPage sets at the ends of the range.
QIcon arrowIcon(bool pointsLeft)
{
    const int size = 20;
    const qreal dpr = 2.0;
    QIcon icon;
    for (const auto &[mode, opacity] :
        { std::pair { QIcon::Normal, 1.0 }, std::pair { QIcon::Disabled, 0.38 } }) {
        QPixmap pm = IconUtil::pixmap(QStringLiteral("right"),
            ToolkitTheme::color(ToolkitTheme::data().scheme.onSurface, opacity), size, dpr);
        if (pointsLeft) {
            pm = pm.transformed(QTransform().scale(-1, 1));
            // Sets the ratio on the mirrored pixmap explicitly, so that the left arrow has the
            // same logical size as the right one.
            pm.setDevicePixelRatio(dpr);
        }
        icon.addPixmap(pm, mode);
    }
    return icon;
}
} // namespace

// Emits only on a real change, as each changed signal makes the picker rebuild its whole page.
void DatePickerController::setView(DateRangePickerView view)
{
    if (view != m_view) {
        m_view = view;
        Q_EMIT changed();
    }
}

void DatePickerController::setDisplayDate(const QDate &date)
{
    if (date != m_displayDate) {
        m_displayDate = date;
        Q_EMIT changed();
    }
}

void DatePickerCell::setContext(const DatePickerCellContext &context)
{
    // The old context is kept and the new one stored before the hook runs, so an override can
    // compare its argument with context().
    const DatePickerCellContext previous = m_context;
    m_context = context;
    contextChanged(previous);
}

void DatePickerCell::contextChanged(const DatePickerCellContext &)
{
    update();
}

void DatePickerCell::paintPeriod(
    QPainter &p, const QRectF &box, const QString &text, bool selected, double opacity, double radius)
{
    const ColorScheme &s = ToolkitTheme::scheme();
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(s.primary));
        p.drawRoundedRect(box, radius, radius);
    }
    // Runs for both states: the fill above switched the pen off, so the text pen must be set after
    // it. The opacity reaches unselected text only.
    p.setFont(ToolkitTheme::font(ToolkitTheme::data().bodyMedium));
    p.setPen(selected ? ToolkitTheme::color(s.onPrimary) : ToolkitTheme::color(s.onSurface, opacity));
    p.drawText(box, Qt::AlignCenter, text);
}

// The initialisers read m_options, not the parameter, which has been moved from by then. This
// relies on m_options being declared before the members that use it. A controller made here is a
// child of the picker and goes with it; one that was passed in stays with its owner.
DateRangePicker::DateRangePicker(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_controller(m_options.controller ? m_options.controller : new DatePickerController(this))
    , m_selected(m_options.selectedDate)
    , m_range { m_options.rangeStart, m_options.rangeEnd }
    , m_title(new QToolButton(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    if (!m_options.cellBuilder) {
        m_options.cellBuilder = [](QWidget *p) -> DatePickerCell * { return new PlainPickerCell(p); };
    }
    // The cells are created once and reused for every page and view. The filter on each lets the
    // picker handle taps, so a custom cell needs no click code of its own.
    for (int i = 0; i < kMonthCells; ++i) {
        DatePickerCell *cell = m_options.cellBuilder(this);
        cell->installEventFilter(this);
        m_cells.append(cell);
    }
    m_title->setAutoRaise(true);
    m_title->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_title->setEnabled(true);
    m_title->setCursor(m_options.allowViewNavigation ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_title->setAccessibleName(QStringLiteral("切换视图"));
    connect(m_title, &QToolButton::clicked, this, &DateRangePicker::goUp);
    for (QToolButton *arrow : { m_previous, m_next }) {
        arrow->setAutoRaise(true);
        arrow->setIconSize(QSize(20, 20));
        arrow->setFixedSize(kRangeArrowSize, kRangeArrowSize);
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setVisible(m_options.showNavigationArrows);
    }
    m_previous->setAccessibleName(QStringLiteral("上一页"));
    m_next->setAccessibleName(QStringLiteral("下一页"));
    connect(m_previous, &QToolButton::clicked, this, [this] { goToPage(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goToPage(1); });

    QDate display = m_options.displayDate;
    if (!display.isValid()) {
        display = m_options.selectionMode == SelectionMode::range ? m_range.start : m_selected;
    }
    if (!display.isValid()) {
        display = Clock::instance().today();
    }
    // Keeps the first page inside the allowed dates. std::clamp requires earliest not to be later
    // than latest.
    display = std::clamp(display, m_options.earliest, m_options.latest);
    // A controller that was passed in keeps its own view, and options.view is then ignored. Its
    // date is filled in only when it has none, so a page already chosen by the owner survives.
    if (!m_options.controller) {
        m_controller->setView(m_options.view);
        m_controller->setDisplayDate(display);
    } else if (!m_controller->displayDate().isValid()) {
        m_controller->setDisplayDate(display);
    }
    // Connected after the controller has been set up, so that those calls do not rebuild a
    // half-built picker. The one explicit rebuild at the end covers them.
    connect(m_controller, &DatePickerController::changed, this, &DateRangePicker::rebuildPage);
    ToolkitTheme::follow(this, [this] { applyTheme(); });
    rebuildPage();
}

QList<QDate> DateRangePicker::selectedDates() const
{
    QList<QDate> out;
    if (m_options.selectionMode == SelectionMode::single) {
        if (m_selected.isValid()) {
            out.append(m_selected);
        }
        return out;
    }
    // Unset ends are left out, so the list has zero to two entries. A range with equal ends lists
    // that day twice, which does not matter to the contains() checks in the cells.
    for (const QDate &d : { m_range.start, m_range.end }) {
        if (d.isValid()) {
            out.append(d);
        }
    }
    return out;
}

void DateRangePicker::applyTheme()
{
    // headerStyle is a pointer to a ThemeData member, so the style is looked up again in whichever
    // theme is current. The cells read the theme while painting and need just a repaint.
    m_title->setFont(ToolkitTheme::font(ToolkitTheme::data().*m_options.headerStyle));
    QPalette p = m_title->palette();
    p.setColor(QPalette::ButtonText, ToolkitTheme::color(ToolkitTheme::data().scheme.onSurface));
    m_title->setPalette(p);
    m_previous->setIcon(arrowIcon(true));
    m_next->setIcon(arrowIcon(false));
    for (DatePickerCell *cell : m_cells) {
        cell->update();
    }
    update();
}

QString DateRangePicker::headerText() const
{
    const DateRangePickerView view = m_controller->view();
    return DatePickerRule::headerText(view, DatePickerRule::pageStart(view, m_controller->displayDate()));
}

bool DateRangePicker::canGoToPage(int pages) const
{
    const DateRangePickerView view = m_controller->view();
    // The shift starts from the page's first date rather than the displayed date, and goToPage
    // computes its target in the same way, so the check and the move agree.
    const QDate target = DatePickerRule::shiftPage(
        view, DatePickerRule::pageStart(view, m_controller->displayDate()), pages);
    return DatePickerRule::pageReachable(view, target, m_options.earliest, m_options.latest);
}

// Arrows, wheel and page keys all end here, so this check is what stops them at the first and last
// page. The displayed date becomes the shifted page start, and the rebuild follows from the
// controller's signal.
void DateRangePicker::goToPage(int pages)
{
    if (!canGoToPage(pages)) {
        return;
    }
    const DateRangePickerView view = m_controller->view();
    m_controller->setDisplayDate(
        DatePickerRule::shiftPage(view, DatePickerRule::pageStart(view, m_controller->displayDate()), pages));
}

// The title button stays enabled when navigation is off, so the option has to be tested here. The
// displayed date is untouched, and century is the top view.
void DateRangePicker::goUp()
{
    const DateRangePickerView view = m_controller->view();
    if (m_options.allowViewNavigation && view != DateRangePickerView::century) {
        m_controller->setView(DatePickerRule::parentView(view));
    }
}

void DateRangePicker::tapDate(const QDate &date)
{
    const DateRangePickerView view = m_controller->view();
    if (!date.isValid()) {
        return;
    }
    if (view == DateRangePickerView::month) {
        // Days outside the limits still have visible cells that receive clicks, so they are
        // refused here.
        if (date < m_options.earliest || date > m_options.latest) {
            return;
        }
        if (m_options.selectionMode == SelectionMode::single) {
            m_selected = date;
            // Cells are refreshed before the signal goes out, so a receiver that queries the
            // picker finds selection and cells in step.
            refreshCells();
            Q_EMIT dateSelected(date);
        } else {
            m_range = DatePickerRule::nextRange(m_range, date);
            refreshCells();
            Q_EMIT rangeSelected(m_range.start, m_range.end);
        }
        return;
    }
    if (m_options.allowViewNavigation) {
        const DateRangePickerView child = DatePickerRule::childView(view);
        // Tests the page that would open, not the tapped date, so a period that is only partly
        // within the limits can still be entered.
        if (DatePickerRule::pageReachable(child, date, m_options.earliest, m_options.latest)) {
            // The date goes first, so the child view opens directly on the tapped period. Each
            // call that changes something triggers a rebuild of its own.
            m_controller->setDisplayDate(date);
            m_controller->setView(child);
        }
        return;
    }
    // Without navigation a period is itself the pick, in single mode only; in range mode the tap
    // does nothing. Full opacity serves as the test for a period within the limits, so the
    // comparison relies on the rule returning exactly 1.0.
    if (m_options.selectionMode == SelectionMode::single
        && CalendarCellRule::opacity(date, m_options.earliest, m_options.latest) == 1.0) {
        m_selected = date;
        refreshCells();
        Q_EMIT dateSelected(date);
    }
}

DatePickerCell *DateRangePicker::cellFor(const QDate &date) const
{
    for (int i = 0; i < m_slots.size() && i < m_cells.size(); ++i) {
        // Slots outside the page have hidden cells, so they never match. A selected date on
        // another page gives null, and paintEvent then draws no circle for it.
        if (m_slots.at(i).inPage && m_slots.at(i).date == date) {
            return m_cells.at(i);
        }
    }
    return nullptr;
}

void DateRangePicker::rebuildPage()
{
    const DateRangePickerView view = m_controller->view();
    QDate display = m_controller->displayDate();
    if (!display.isValid()) {
        display = Clock::instance().today();
    }
    m_slots
        = DatePickerRule::pageSlots(view, DatePickerRule::pageStart(view, display), m_options.firstDayOfWeek);
    // Must be set before refreshCells and layoutGrid, which take the view from here. The title
    // text likewise has to be in place before layoutGrid measures it.
    m_cellsView = view;
    m_title->setText(headerText());
    m_previous->setEnabled(canGoToPage(-1));
    m_next->setEnabled(canGoToPage(1));
    refreshCells();
    layoutGrid();
    update();
}

void DateRangePicker::refreshCells()
{
    const QList<QDate> selected = selectedDates();
    for (int i = 0; i < m_cells.size(); ++i) {
        DatePickerCell *cell = m_cells.at(i);
        const bool shown = i < m_slots.size() && m_slots.at(i).inPage;
        cell->setVisible(shown);
        // A hidden cell keeps its old context, which is harmless because it is neither painted nor
        // clicked until it is shown with a new one.
        if (!shown) {
            continue;
        }
        const QDate date = m_slots.at(i).date;
        cell->setContext({ date, m_cellsView, selected, m_options.earliest, m_options.latest });
        const bool tappable = m_cellsView == DateRangePickerView::month
            ? date >= m_options.earliest && date <= m_options.latest
            : DatePickerRule::pageReachable(m_cellsView, date, m_options.earliest, m_options.latest);
        cell->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    update();
}

QRect DateRangePicker::weekdayRect() const
{
    return m_cellsView == DateRangePickerView::month
        ? QRect(kSideInset, kHeaderHeight, width() - 2 * kSideInset, kWeekdayHeight)
        : QRect();
}

QRect DateRangePicker::gridRect() const
{
    // Period views have no weekday row, so their grid starts right under the header and gains that
    // height.
    const int top = kHeaderHeight + (m_cellsView == DateRangePickerView::month ? kWeekdayHeight : 0);
    return QRect(kSideInset, top, width() - 2 * kSideInset, qMax(0, height() - top));
}

void DateRangePicker::layoutGrid()
{
    const int columns = DatePickerRule::columns(m_cellsView);
    const int count = m_cellsView == DateRangePickerView::month ? kMonthCells : kPeriodCells;
    // The month view always uses all 42 places, so the row height does not change between months
    // of different lengths.
    const int rows = count / columns;
    const QRect grid = gridRect();
    for (int i = 0; i < count && i < m_cells.size(); ++i) {
        const int r = i / columns;
        const int c = i % columns;
        // Both edges are computed from the full width, so rounding never leaves gaps. A grid 100
        // wide with 7 columns has edges at 0, 14, 28, 42, 57, 71, 85 and 100, giving cells of 14
        // or 15.
        const int x0 = grid.left() + grid.width() * c / columns;
        const int x1 = grid.left() + grid.width() * (c + 1) / columns;
        const int y0 = grid.top() + grid.height() * r / rows;
        const int y1 = grid.top() + grid.height() * (r + 1) / rows;
        m_cells.at(i)->setGeometry(x0, y0, x1 - x0, y1 - y0);
    }
    // Header: arrows at both ends (or both at the right of a left-aligned title).
    const int arrowTop = (kHeaderHeight - kRangeArrowSize) / 2;
    const bool left = m_options.headerAlignment & Qt::AlignLeft;
    // Caps the title so that it cannot run under the arrows. At width 300 the cap is 300 - 64 - 16
    // = 220: left-aligned it spans 8 to 228, where the previous arrow begins; centred it spans 40
    // to 260, between arrows ending at 36 and starting at 264.
    const int titleWidth = qMin(m_title->sizeHint().width() + 8, width() - 2 * kRangeArrowSize - 16);
    if (left) {
        m_title->setGeometry(8, 0, titleWidth, kHeaderHeight);
        m_next->move(width() - kRangeArrowSize - 4, arrowTop);
        m_previous->move(width() - 2 * kRangeArrowSize - 8, arrowTop);
    } else {
        m_title->setGeometry((width() - titleWidth) / 2, 0, titleWidth, kHeaderHeight);
        m_previous->move(4, arrowTop);
        m_next->move(width() - kRangeArrowSize - 4, arrowTop);
    }
}

void DateRangePicker::resizeEvent(QResizeEvent *)
{
    layoutGrid();
}

QRectF DateRangePicker::selectionRect(const QRect &cell) const
{
    // Leaves 2 free on the shorter side, so a 44 by 40 cell gets a circle of 36. The 0.5 moves
    // from the whole-number centre of QRect to the middle of that pixel. Bands and circles both
    // use this rectangle and therefore line up.
    const double d = qMin(cell.width(), cell.height()) - 4.0;
    return QRectF(cell.center().x() + 0.5 - d / 2, cell.center().y() + 0.5 - d / 2, d, d);
}

void DateRangePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = ToolkitTheme::data();
    if (m_cellsView != DateRangePickerView::month) {
        return;
    }
    // Weekday names.
    const QRect names = weekdayRect();
    const QStringList days = DatePickerRule::weekdayNames(m_options.firstDayOfWeek);
    p.setFont(ToolkitTheme::font(t.*m_options.weekdayStyle));
    p.setPen(ToolkitTheme::color(t.scheme.onSurfaceVariant));
    for (int i = 0; i < 7; ++i) {
        // Uses the same left-edge formula as layoutGrid, so each name stands over its column.
        const QRect r(names.left() + names.width() * i / 7, names.top(), names.width() / 7, names.height());
        p.drawText(r, Qt::AlignCenter, days.at(i));
    }
    if (!m_options.drawSelection) {
        return;
    }
    p.setPen(Qt::NoPen);
    // Single mode is treated as a range with a start and no end, which skips the band and leaves
    // one circle.
    const QDate start = m_options.selectionMode == SelectionMode::single ? m_selected : m_range.start;
    const QDate end = m_options.selectionMode == SelectionMode::single ? QDate() : m_range.end;
    // For a range from the 10th to the 13th, the 10th is tinted from its centre rightwards, the
    // 11th and 12th across the full cell, and the 13th up to its centre. Full-width bands touch
    // each other along a row. Equal ends need no band.
    if (start.isValid() && end.isValid() && start != end) {
        p.setBrush(ToolkitTheme::color(t.scheme.primary, 0.16));
        for (int i = 0; i < m_slots.size(); ++i) {
            const QDate d = m_slots.at(i).date;
            if (!m_slots.at(i).inPage || d < start || d > end) {
                continue;
            }
            const QRect cell = m_cells.at(i)->geometry();
            const QRectF circle = selectionRect(cell);
            QRectF band(cell.left(), circle.top(), cell.width(), circle.height());
            if (d == start) {
                band.setLeft(circle.center().x());
            }
            if (d == end) {
                band.setRight(circle.center().x());
            }
            p.drawRect(band);
        }
    }
    // Drawn after the bands, so the solid circles cover the edges where the tint starts and stops.
    p.setBrush(ToolkitTheme::color(t.scheme.primary));
    for (const QDate &d : { start, end }) {
        if (DatePickerCell *cell = d.isValid() ? cellFor(d) : nullptr) {
            p.drawEllipse(selectionRect(cell->geometry()));
        }
    }
}

void DateRangePicker::wheelEvent(QWheelEvent *event)
{
    // Inside a sheet that scrolls (a low window), the wheel scrolls the sheet, so that what lies
    // below the calendar can be reached; the arrows still turn the months. The wheel is handed to
    // the sheet's scroll area itself: a card between them keeps mouse events from going further.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && area->verticalScrollBar()->maximum() > 0) {
            // The event is rebuilt because its local position must be in the viewport's
            // coordinates; the global position and deltas pass unchanged.
            QWheelEvent forwarded(area->viewport()->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                event->inverted());
            QCoreApplication::sendEvent(area->viewport(), &forwarded);
            // Accepting stops the original from travelling on to the parents, which could scroll
            // the same area a second time.
            event->accept();
            return;
        }
    }
    const int dy = event->angleDelta().y();
    if (dy != 0) {
        // Any non-zero delta turns exactly one page, whatever its size: 120 and 15 both go back
        // one.
        goToPage(dy > 0 ? -1 : 1);
    }
    event->accept();
}

void DateRangePicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
        goToPage(-1);
        break;
    case Qt::Key_PageDown:
        goToPage(1);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returns before the accept below, so the base class decides whether an unhandled key goes
        // on to the parent.
        return;
    }
    event->accept();
}

bool DateRangePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *cell = qobject_cast<DatePickerCell *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A tap is a left-button release inside the cell. Qt sends the release to the widget that
        // was pressed, so dragging off the cell before letting go cancels the tap.
        if (cell && mouse->button() == Qt::LeftButton && cell->rect().contains(mouse->position().toPoint())) {
            tapDate(cell->context().date);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnwick
