#pragma once

#include "core/calendar/CalendarCellRule.h"
#include "core/shell/ThemeInfo.h"
#include "core/toolkit/DatePickerRule.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QToolButton;

namespace tarnwick {

// What a date picker shows and where: the view and the displayed page. The owner of a picker
// may keep one to drive the displayed month; a picker without one makes its own.
class DatePickerController : public QObject
{
    Q_OBJECT
public:
    explicit DatePickerController(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    DateRangePickerView view() const { return m_view; }
    // A date on the displayed page.
    QDate displayDate() const { return m_displayDate; }
    void setView(DateRangePickerView view);
    void setDisplayDate(const QDate &date);

Q_SIGNALS:
    void changed();

private:
    DateRangePickerView m_view = DateRangePickerView::month;
    QDate m_displayDate;
};

// What one cell of a picker stands for.
struct DatePickerCellContext
{
    // The day, or the first day of the month, year or decade.
    QDate date;
    DateRangePickerView view = DateRangePickerView::month;
    // The selected dates that are set: the date, or the range's start and end.
    QList<QDate> selected;
    QDate earliest;
    QDate latest;
};

// One cell of a picker's grid. The picker places it, hands it its context and repaints it; a
// cell paints what it stands for in its own bounds. The picker draws the selection of the month
// view behind the cells (unless told not to), so day cells paint on a transparent ground.
class DatePickerCell : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setContext(const DatePickerCellContext &context);
    const DatePickerCellContext &context() const { return m_context; }

protected:
    // After a new context; the default repaints.
    virtual void contextChanged(const DatePickerCellContext &previous);
    // A month, year or decade: its text centred in `box`, which is filled with the primary
    // colour (corners of `radius`) when selected; unselected text at `opacity`.
    static void paintPeriod(QPainter &painter, const QRectF &box, const QString &text, bool selected,
        double opacity, double radius);

private:
    DatePickerCellContext m_context;
};

// A month calendar that picks one date or a range of days and moves between four views (days
// of a month, months of a year, years of a decade, decades of a century). Only dates in
// [earliest, latest] can be picked; the arrows and the mouse wheel stop at the pages that hold
// none. Texts are Chinese; colours and fonts follow the theme.
class DateRangePicker : public QWidget
{
    Q_OBJECT
public:
    enum class SelectionMode { single, range };
    using CellBuilder = std::function<DatePickerCell *(QWidget *parent)>;

    struct Options
    {
        SelectionMode selectionMode = SelectionMode::single;
        DateRangePickerView view = DateRangePickerView::month;
        QDate earliest = CalendarCellRule::earliestDate();
        QDate latest = CalendarCellRule::latestDate();
        // 1 Monday … 7 Sunday.
        int firstDayOfWeek = 7;
        // A tap on the header goes up a view, a tap on a month, year or decade down. Without
        // it such a tap picks that period (its first day) in single mode.
        bool allowViewNavigation = true;
        bool showNavigationArrows = true;
        Qt::Alignment headerAlignment = Qt::AlignHCenter;
        const TextStyle ThemeData::*headerStyle = &ThemeData::titleMedium;
        const TextStyle ThemeData::*weekdayStyle = &ThemeData::labelLarge;
        // The picker paints the month view's selection (circles in the primary colour, the
        // range between them tinted) behind the cells.
        bool drawSelection = true;
        // Cells of every view; the picker's own plain cells when empty.
        CellBuilder cellBuilder;
        // The page shown first holds this date (else the selection's start, else today).
        QDate displayDate;
        QDate selectedDate;
        QDate rangeStart;
        QDate rangeEnd;
        // Not owned; the picker makes its own when none is given.
        DatePickerController *controller = nullptr;
    };

    explicit DateRangePicker(Options options, QWidget *parent = nullptr);

    DatePickerController *controller() const { return m_controller; }
    const Options &options() const { return m_options; }
    QDate selectedDate() const { return m_selected; }
    DatePickerRule::Range selectedRange() const { return m_range; }
    // The selected dates that are set (the date, or the range's start and end).
    QList<QDate> selectedDates() const;

    // The cell showing `date` on the current page (a period cell shows its first day), if any.
    DatePickerCell *cellFor(const QDate &date) const;
    // What a tap on the cell of `date` does: picks it, or opens its period.
    void tapDate(const QDate &date);
    // The header's tap (when views may be navigated) and the arrows.
    void goUp();
    void goToPage(int pages);
    bool canGoToPage(int pages) const;
    QString headerText() const;

Q_SIGNALS:
    // Single mode: a date was picked (a day, or in views without navigation a period's first day).
    void dateSelected(const QDate &date);
    // Range mode: the range after a tap; `end` is invalid after the first tap.
    void rangeSelected(const QDate &start, const QDate &end);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildPage();
    void refreshCells();
    void layoutGrid();
    QRect gridRect() const;
    QRect weekdayRect() const;
    QRectF selectionRect(const QRect &cell) const;
    void applyTheme();

    Options m_options;
    DatePickerController *m_controller;
    QDate m_selected;
    DatePickerRule::Range m_range;
    QList<DatePickerRule::Slot> m_slots;
    QList<DatePickerCell *> m_cells;
    DateRangePickerView m_cellsView = DateRangePickerView::month;
    QToolButton *m_title;
    QToolButton *m_previous;
    QToolButton *m_next;
};

} // namespace tarnwick
