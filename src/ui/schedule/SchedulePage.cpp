#include "ui/schedule/SchedulePage.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/CalendarCellRule.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/calendar/CurrentDayStream.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleDataStream.h"
#include "core/schedule/ScheduleEntryPreset.h"
#include "ui/lists/OpenDetailPageWrapper.h"
#include "ui/schedule/GridWeekWidget.h"
#include "ui/schedule/ScheduleAgendaView.h"
#include "ui/schedule/ScheduleBarFade.h"
#include "ui/schedule/ScheduleDayWidget.h"
#include "ui/schedule/ScheduleExpandArrow.h"
#include "ui/schedule/ScheduleMonthView.h"
#include "ui/schedule/ScheduleTimeSlotView.h"
#include "ui/schedule/ScheduleTimelineView.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/HeightTransition.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/MyErrorWidget.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// The day views and week views that show time slots.
bool isSlotView(MyCalendarView view)
{
    return view == MyCalendarView::day || view == MyCalendarView::week || view == MyCalendarView::workWeek;
}

// The views on a horizontal time axis.
bool isTimelineView(MyCalendarView view)
{
    return view == MyCalendarView::timelineDay || view == MyCalendarView::timelineWeek
        || view == MyCalendarView::timelineWorkWeek || view == MyCalendarView::timelineMonth;
}

// The views whose slot taps preset the new task's start and end.
bool presetsTime(MyCalendarView view)
{
    return view == MyCalendarView::day || view == MyCalendarView::week || view == MyCalendarView::timelineDay
        || view == MyCalendarView::timelineWeek || view == MyCalendarView::timelineMonth;
}

struct ScheduleMenuEntry
{
    MyCalendarView view;
    const char16_t *text;
    const char *icon;
};

constexpr ScheduleMenuEntry kScheduleMenu[] = {
    { MyCalendarView::list1Line, u"列表视图（单行）", "category_list" },
    { MyCalendarView::list2Line, u"列表视图（双行）", "category_list" },
    { MyCalendarView::listMultiLine, u"列表视图（多行）", "category_list" },
    { MyCalendarView::day, u"日视图", "date" },
    { MyCalendarView::week, u"周视图", "calendar_off" },
    { MyCalendarView::month, u"月视图", "calendar_on" },
    { MyCalendarView::timelineDay, u"时间轴视图（日）", "history" },
    { MyCalendarView::timelineWeek, u"时间轴视图（周）", "history" },
    { MyCalendarView::timelineMonth, u"时间轴视图（月）", "history" },
    { MyCalendarView::gridWeek, u"方格周视图", "category" },
};

SmallIconButton *scheduleBarButton(
    const QString &icon, const QString &tip, std::function<void()> onTap, QWidget *parent, int rotate = 0)
{
    auto *b = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, std::move(onTap), 36, parent);
    b->setToolTip(tip);
    b->setObjectName(QStringLiteral("schedule_") + tip);
    b->setCursor(Qt::PointingHandCursor);
    ToolkitTheme::follow(b, [b, icon, rotate] {
        QPixmap pm
            = IconUtil::pixmap(icon, ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant), 20, 2.0);
        if (rotate) {
            pm = pm.transformed(QTransform().rotate(rotate));
            pm.setDevicePixelRatio(2.0);
        }
        b->setIcon(QIcon(pm));
        b->setIconSize(QSize(20, 20));
    });
    return b;
}

// The today button's icon: a calendar with today's day of the month on it.
QIcon todayIcon(const QDate &today)
{
    constexpr int kSize = 24;
    constexpr qreal kRatio = 2.0;
    const QColor ink = ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant);
    QPixmap pm(QSize(kSize, kSize) * kRatio);
    pm.setDevicePixelRatio(kRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawPixmap(QRectF(0, 0, kSize, kSize), IconUtil::pixmap(QStringLiteral("date"), ink, kSize, kRatio),
        QRectF(0, 0, kSize * kRatio, kSize * kRatio));
    QFont font = ToolkitTheme::font(ToolkitTheme::data().labelSmall, 700);
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(ink);
    // The calendar's body lies under its top bar: from 12/24 of its height to 19/24.
    p.drawText(QRectF(0, kSize * 11.5 / 24, kSize, kSize * 8.5 / 24), Qt::AlignCenter, QString::number(today.day()));
    p.end();
    return QIcon(pm);
}

} // namespace

SchedulePage::SchedulePage(QWidget *parent)
    : QWidget(parent)
    , m_stream(globalProviderContainer().read(scheduleDataStreamProvider))
    , m_running(globalProviderContainer().read(scheduleRunningProvider))
    , m_controller(globalProviderContainer().read(calendarControllerProvider))
    , m_settings(globalProviderContainer().read(scheduleSettingProvider))
{
    setObjectName(QStringLiteral("SchedulePage"));
    setFocusPolicy(Qt::StrongFocus);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("schedule_title_bar"));
    m_bar->setFixedHeight(56);
    m_back = scheduleBarButton(
        QStringLiteral("right"), QStringLiteral("返回月视图"),
        [this] { m_running.changeCalendarViewAndShowBack(false, MyCalendarView::month); }, m_bar, 180);
    m_title = new TextButton(
        QString(), [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
        &ThemeData::titleLarge, m_bar);
    m_title->setObjectName(QStringLiteral("schedule_title"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The arrows after the title stay under the pointer while the back arrow comes and goes.
    QSizePolicy backRoom = m_back->sizePolicy();
    backRoom.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(backRoom);
    connect(m_title, &QAbstractButton::clicked, this, &SchedulePage::openDatePicker);
    m_prev = scheduleBarButton(
        QStringLiteral("right"), QStringLiteral("上一页"), [this] { stepPeriod(false); }, m_bar, 180);
    m_next = scheduleBarButton(
        QStringLiteral("right"), QStringLiteral("下一页"), [this] { stepPeriod(true); }, m_bar);
    m_add = scheduleBarButton(
        QStringLiteral("add"), QStringLiteral("添加"), [this] { openAddTask(); }, m_bar);
    m_today = scheduleBarButton(QStringLiteral("date"), QStringLiteral("今天"), [this] { goToday(); }, m_bar);
    // Drawn with today's date: again when the theme or the day changes.
    const auto drawToday = [this] {
        m_today->setIcon(todayIcon(Clock::instance().today()));
        m_today->setIconSize(QSize(24, 24));
    };
    ToolkitTheme::follow(m_today, drawToday);
    connect(&globalProviderContainer().read(currentDayStreamProvider), &CurrentDayStream::dayChanged, this,
        [this, drawToday] {
            drawToday();
            refresh();
        });
    m_menu = scheduleBarButton(
        QStringLiteral("more_vertical"), QStringLiteral("切换视图"), [this] { openViewMenu(); }, m_bar);
    m_settingsButton = scheduleBarButton(
        QStringLiteral("settings"), QStringLiteral("日程设置"),
        [this] { PageUtil::openPage(this, QStringLiteral("schedulesettingpage")); }, m_bar);

    m_backFade = new ScheduleBarFade(m_back);
    m_titleFade = new ScheduleBarFade(m_title);
    m_todayFade = new ScheduleBarFade(m_today);
    m_menuFade = new ScheduleBarFade(m_menu);

    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(4);
    bar->addWidget(m_back);
    bar->addWidget(m_title);
    bar->addWidget(m_prev);
    bar->addWidget(m_next);
    bar->addStretch(1);
    bar->addWidget(m_add);
    bar->addWidget(m_today);
    bar->addWidget(m_menu);
    bar->addWidget(m_settingsButton);
    bar->addWidget(new CenterPageWindowButtons(m_bar));

    m_stack = new QStackedWidget(this);
    m_month = new ScheduleMonthView(m_stack);
    // Under the list views' rows: the expand arrow and the selected day's list.
    const auto toggleRows = [this] {
        changeView(m_running.value().myCalendarView == MyCalendarView::listMultiLine
                ? MyCalendarView::list1Line
                : MyCalendarView::listMultiLine);
    };
    m_expand = new ScheduleExpandArrow(toggleRows, this);
    m_dayList = new ScheduleDayWidget(this);
    m_slots = new ScheduleTimeSlotView(m_stack);
    m_timeline = new ScheduleTimelineView(m_stack);
    m_agenda = new ScheduleAgendaView(m_stack);
    m_gridWeek = new GridWeekWidget(m_stack);
    // While the events load for the first time, and when they failed: the list pages' views.
    m_loading = new LoadingWidget(0, 24, m_stack);
    m_loading->setObjectName(QStringLiteral("schedule_loading"));
    m_errorPage = new QWidget(m_stack);
    m_errorPage->setObjectName(QStringLiteral("schedule_error"));
    new QVBoxLayout(m_errorPage);
    m_stack->addWidget(m_month);
    m_stack->addWidget(m_slots);
    m_stack->addWidget(m_timeline);
    m_stack->addWidget(m_agenda);
    m_stack->addWidget(m_gridWeek);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_expand, 0, Qt::AlignHCenter);
    layout->addWidget(m_dayList, 1);
    // Takes the room under the calendar area while it grows or shrinks to a full-height view.
    layout->addStretch(0);

    m_areaTransition = new HeightTransition(m_stack, 300);
    m_areaTransition->setTargetHeight([this] { return calendarAreaHeight(); });
    connect(m_areaTransition, &HeightTransition::finished, this, &SchedulePage::finishViewChange);

    connect(m_month, &ScheduleMonthView::dateTapped, this, &SchedulePage::selectDate);
    connect(m_month, &ScheduleMonthView::eventTapped, this, &SchedulePage::openEvent);
    connect(m_slots, &ScheduleTimeSlotView::dateTapped, this, &SchedulePage::selectDate);
    connect(m_slots, &ScheduleTimeSlotView::slotTapped, this, &SchedulePage::tapSlot);
    connect(m_slots, &ScheduleTimeSlotView::eventTapped, this, &SchedulePage::openEvent);
    connect(m_timeline, &ScheduleTimelineView::dateTapped, this, &SchedulePage::selectDate);
    connect(m_timeline, &ScheduleTimelineView::slotTapped, this, &SchedulePage::tapSlot);
    connect(m_timeline, &ScheduleTimelineView::eventTapped, this, &SchedulePage::openEvent);
    connect(m_agenda, &ScheduleAgendaView::dateTapped, this, &SchedulePage::selectDate);
    connect(m_agenda, &ScheduleAgendaView::eventTapped, this, &SchedulePage::openEvent);

    connect(m_gridWeek, &GridWeekWidget::addTapped, this, &SchedulePage::addTaskOn);
    connect(m_gridWeek, &GridWeekWidget::dateTitleTapped, this, [this](const QDate &date) {
        PageUtil::openPage(this, QStringLiteral("datedetailpage"),
            { { QStringLiteral("targetDate"), QDateTime(date, QTime(0, 0)).toString(Qt::ISODate) } });
    });
    connect(m_gridWeek, &GridWeekWidget::summaryTapped, this, [this](const QDate &weekStart) {
        PageUtil::openPage(this, QStringLiteral("weeksummarydetailpage"),
            { { QStringLiteral("weekStart"), QDateTime(weekStart, QTime(0, 0)).toString(Qt::ISODate) } });
    });
    connect(&m_stream, &StreamStateBase::changed, this, &SchedulePage::rebuildEvents);
    connect(&m_running, &NotifierBase::changed, this, &SchedulePage::refresh);
    connect(&m_controller, &NotifierBase::changed, this, &SchedulePage::refresh);
    connect(&m_settings, &NotifierBase::changed, this, &SchedulePage::refresh);
    ToolkitTheme::follow(this, [this] { applyTitle(); });
    // A page hidden under another keeps its size while the window changes its width class, so
    // it gets no resize of its own: the title's wording and width follow the window itself.
    Responsive::followWidthClass(this, [this] { applyTitle(); });

    // A change made while no page showed it (the workspace's back step) had no animation to wait
    // for.
    m_running.popCalendarView();
    rebuildEvents();
    m_slots->scrollToHour(7);
    // The 休/班 marks and the repeats that skip holidays need the holiday calendar; the cells
    // repaint and the events are expanded again when it arrives.
    QTimer::singleShot(0, this, [] { globalProviderContainer().read(chineseHolidayProvider).refreshInBackground(); });
}

SchedulePage::~SchedulePage()
{
    // A page closed during the animation still completes the change, so the controller and the
    // week rows end on the view the user chose last.
    disconnect(&m_running, nullptr, this, nullptr);
    disconnect(&m_controller, nullptr, this, nullptr);
    m_areaTransition->stop();
    m_running.popCalendarView();
}

int SchedulePage::calendarAreaHeight() const
{
    const int available = height() - m_bar->height();
    return std::max(0,
        static_cast<int>(
            CalendarUtil::calculateHeight(available, m_running.value().myCalendarView, outsideScreen())));
}

void SchedulePage::applyCalendarAreaHeight()
{
    if (CalendarUtil::isListView(m_running.value().myCalendarView) && m_stack->currentWidget() == m_month) {
        m_stack->setFixedHeight(calendarAreaHeight());
    } else {
        m_stack->setMinimumHeight(0);
        m_stack->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void SchedulePage::finishViewChange()
{
    applyCalendarAreaHeight();
    m_running.popCalendarView();
}

bool SchedulePage::large() const
{
    return Responsive::isLarge(this);
}

bool SchedulePage::outsideScreen() const
{
    const QSizeF s = Responsive::windowSize(this);
    return s.width() < 500 && s.height() < 500;
}

void SchedulePage::rebuildEvents()
{
    if (m_stream.value()) {
        m_events = *m_stream.value();
    } else if (!m_stream.error().isEmpty()) {
        m_events.clear();
    } else {
        m_events = m_stream.lastEvents();
    }
    m_index = CalendarLayout::indexByDate(m_events);
    m_month->setEvents(&m_events, &m_index);
    m_slots->setEvents(&m_events, &m_index);
    m_timeline->setEvents(&m_events, &m_index);
    m_agenda->setEvents(&m_events, &m_index);
    m_gridWeek->setEvents(&m_events, &m_index);
    refresh();
}

QList<QDate> SchedulePage::currentVisibleDates() const
{
    const ScheduleRunning &r = m_running.value();
    const MyCalendarView view
        = r.myCalendarView == MyCalendarView::gridWeek ? MyCalendarView::week : r.myCalendarView;
    return CalendarLayout::visibleDates(CalendarUtil::toCalendarView(view), m_controller.value().displayDate,
        m_settings.value().mondayFirst(), r.weekLine);
}

void SchedulePage::applyVisibleDates()
{
    const ScheduleRunning &r = m_running.value();
    // The grid week is not the calendar: its week comes from its own steps (showWeek), and the
    // calendar's period stays where the user left it.
    if (r.myCalendarView == MyCalendarView::gridWeek) {
        enterGridWeek();
        return;
    }
    const QList<QDate> dates = currentVisibleDates();
    const bool list = CalendarUtil::isListView(r.myCalendarView);
    if (dates != r.visibleDates) {
        // A newly shown period marks no day until one is picked in it.
        m_markedDay = QDate();
        // Outside the list views a new period keeps the selected day only while it shows it; the
        // first period shown starts without one.
        const QDate selected = r.selectedDate.date();
        if (!list && selected.isValid() && (r.visibleDates.isEmpty() || !dates.contains(selected))) {
            setSelectedDay(QDate());
        }
        m_running.saveVisibleDates(dates);
    }
    // The list views always list a day: today when none is selected.
    if (list && !m_running.value().selectedDate.isValid()) {
        setSelectedDay(Clock::instance().today());
    }
}

void SchedulePage::setSelectedDay(const QDate &day)
{
    m_markedDay = day;
    m_running.saveSelectedDate(day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime());
}

void SchedulePage::enterGridWeek()
{
    const ScheduleRunning &r = m_running.value();
    const qint64 startFrom = m_settings.value().startFrom;
    const QList<QDate> &shown = r.visibleDates;
    if (shown.size() == 7 && shown.first() == CalendarUtil::getWeekStart(shown.first(), startFrom)) {
        return;
    }
    // Coming from another view (or to another first weekday): the week of the middle of what was
    // shown (today's before anything was), so from a month the week in the middle of its grid;
    // the today button is one tap away when that is not this week.
    const QDate first = CalendarUtil::getWeekStart(r.displayDate(Clock::instance().today()), startFrom);
    QList<QDate> days;
    for (int i = 0; i < 7; ++i) {
        days.append(first.addDays(i));
    }
    const QDate selected = r.selectedDate.date();
    if (selected.isValid() && !days.contains(selected)) {
        setSelectedDay(QDate());
    }
    m_running.saveVisibleDates(days);
}

void SchedulePage::showWeek(const QDate &weekStart)
{
    setSelectedDay(weekStart);
    QList<QDate> days;
    for (int i = 0; i < 7; ++i) {
        days.append(weekStart.addDays(i));
    }
    m_running.saveVisibleDates(days);
}

bool SchedulePage::todayShown() const
{
    const ScheduleRunning &r = m_running.value();
    const QDate today = Clock::instance().today();
    switch (r.myCalendarView) {
    case MyCalendarView::schedule:
        return true;
    case MyCalendarView::gridWeek: {
        // Another week than this one.
        const qint64 startFrom = m_settings.value().startFrom;
        return CalendarUtil::getWeekStart(r.displayDate(today), startFrom)
            != CalendarUtil::getWeekStart(today, startFrom);
    }
    default:
        return !r.visibleDates.contains(today);
    }
}

void SchedulePage::followSelection()
{
    const QDate day = m_running.value().selectedDate.date();
    if (day == m_followedDay) {
        return;
    }
    m_followedDay = day;
    auto &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    if (day.isValid() && m_running.value().myCalendarView == MyCalendarView::gridWeek) {
        // The grid week selects its week's first day only to know which week it shows: that day
        // was never picked, so a new task does not start on it (a card's own add gives its day).
        return;
    }
    if (day.isValid()) {
        entry.setDatePreselected(QDateTime(day, QTime(0, 0)));
        m_presetDay = day;
        return;
    }
    // The day went away: a new task no longer starts on it, unless a date was chosen since.
    const Todo &pending = entry.value();
    if (m_presetDay.isValid() && entry.timeSource() == TimeSource::preselected
        && QDate(static_cast<int>(pending.dateYear), static_cast<int>(pending.dateMonth),
               static_cast<int>(pending.dateDay))
            == m_presetDay) {
        entry.clearDateAndTimeAndNotice();
    }
    m_presetDay = QDate();
}

QString SchedulePage::titleText() const
{
    const ScheduleRunning &r = m_running.value();
    return CalendarUtil::getCurrentTitle(r.displayDate(Clock::instance().today()), r.myCalendarView,
        m_settings.value().startFrom, Clock::instance().today(), Responsive::isSmall(this));
}

int SchedulePage::stableTitleWidth()
{
    const QDate today = Clock::instance().today();
    const bool small = Responsive::isSmall(this);
    const qint64 startFrom = m_settings.value().startFrom;
    const QString key = QStringLiteral("%1 %2 %3 %4")
                            .arg(ToolkitTheme::font(ToolkitTheme::data().titleLarge).key(), today.toString(Qt::ISODate))
                            .arg(small)
                            .arg(startFrom);
    if (key == m_titleWidthKey) {
        return m_titleWidth;
    }
    // Every title a view can show (a tapped day turns the month into its day): today's (with its
    // 本月 or 今天) and every day of the years around this one (with the year in front).
    QSet<QString> titles;
    for (int v = 0; v <= static_cast<int>(MyCalendarView::gridWeek); ++v) {
        const auto view = static_cast<MyCalendarView>(v);
        if (view == MyCalendarView::schedule) {
            continue; // shows no title
        }
        titles.insert(CalendarUtil::getCurrentTitle(today, view, startFrom, today, small));
        for (QDate d(today.year() - 1, 1, 1); d.year() <= today.year() + 1; d = d.addDays(1)) {
            if (d.year() != today.year()) {
                titles.insert(CalendarUtil::getCurrentTitle(d, view, startFrom, today, small));
            }
        }
    }
    int widest = 0;
    for (const QString &title : std::as_const(titles)) {
        widest = std::max(widest, m_title->widthFor(title + QStringLiteral(" ▾")));
    }
    m_titleWidthKey = key;
    m_titleWidth = widest;
    return widest;
}

void SchedulePage::applyTitle()
{
    m_title->setText(titleText() + QStringLiteral(" ▾"));
    m_title->setFixedWidth(stableTitleWidth());
}

void SchedulePage::refresh()
{
    m_running.setOutsideScreen(outsideScreen());
    applyVisibleDates();
    followSelection();
    const ScheduleRunning &r = m_running.value();
    const ScheduleSetting &setting = m_settings.value();
    const QDate today = Clock::instance().today();
    const bool viewChanged = m_shownView && *m_shownView != r.myCalendarView;
    m_shownView = r.myCalendarView;

    // The back arrow, the title, today and the menu come and go with a fade, once the bar shows
    // a state on screen.
    const bool animate = m_barShown && isVisible();
    m_barShown = m_barShown || isVisible();
    m_backFade->setShown(r.showBack, animate);
    m_menuFade->setShown(!r.showBack, animate);
    const bool agenda = r.myCalendarView == MyCalendarView::schedule;
    m_titleFade->setShown(!agenda, animate);
    m_prev->setVisible(!agenda);
    m_next->setVisible(!agenda);
    applyTitle();
    m_todayFade->setShown(todayShown(), animate);

    const bool list = CalendarUtil::isListView(r.myCalendarView);
    const bool failed = !m_stream.error().isEmpty() && !m_stream.value();
    const bool loading = m_stream.isLoading() && !m_stream.hasDelivered();
    const bool body = !failed && !loading;
    const bool multi = r.myCalendarView == MyCalendarView::listMultiLine;
    m_expand->setVisible(body && list && r.showExpandButton);
    m_expand->setPointingUp(multi, animate && m_expand->isVisible());
    m_dayList->setVisible(body && list);
    if (!body) {
        if (failed && m_stream.error() != m_shownError) {
            QLayout *column = m_errorPage->layout();
            while (QLayoutItem *item = column->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            column->addWidget(new MyErrorWidget(m_stream.error(), 0, 100));
        }
        m_shownError = failed ? m_stream.error() : QString();
        m_stack->setCurrentWidget(failed ? m_errorPage : m_loading);
        m_areaTransition->stop();
        finishViewChange();
        return;
    }
    const bool isLarge = large();
    if (r.myCalendarView == MyCalendarView::gridWeek) {
        m_gridWeek->setWeek(CalendarUtil::getWeekStart(r.displayDate(today), setting.startFrom));
        m_stack->setCurrentWidget(m_gridWeek);
    } else if (isTimelineView(r.myCalendarView)) {
        m_timeline->setSetting(setting);
        m_timeline->setDates(r.visibleDates, r.myCalendarView, isLarge);
        m_stack->setCurrentWidget(m_timeline);
    } else if (r.myCalendarView == MyCalendarView::schedule) {
        m_agenda->setSetting(setting);
        m_agenda->setMonth(r.displayDate(today), isLarge);
        m_stack->setCurrentWidget(m_agenda);
    } else if (isSlotView(r.myCalendarView)) {
        m_slots->setSetting(setting);
        m_slots->setDates(r.visibleDates, r.myCalendarView, isLarge);
        m_stack->setCurrentWidget(m_slots);
    } else {
        m_month->setSetting(setting);
        ScheduleMonthView::State s;
        s.dates = r.visibleDates;
        s.displayDate = r.displayDate(today);
        // The list views list the selected day under the grid; elsewhere the grid marks a day only
        // while it is picked in the period shown.
        s.selectedDate = list || m_markedDay == r.selectedDate.date() ? r.selectedDate.date() : QDate();
        s.view = r.myCalendarView;
        s.large = isLarge;
        s.dots = list;
        m_month->setState(s);
        if (list) {
            m_dayList->setDay(m_events, r.selectedDate.date(), setting);
        }
        m_stack->setCurrentWidget(m_month);
    }

    if (viewChanged) {
        // The area eases to the new view's height; a view with more rows shows them at the end.
        m_areaTransition->runFrom(m_stack->height());
        if (!m_areaTransition->isRunning()) {
            // Hidden, or nothing to ease: the change completes now. Last, as it may refresh again.
            finishViewChange();
        }
    } else if (!m_areaTransition->isRunning()) {
        applyCalendarAreaHeight();
    }
}

void SchedulePage::stepPeriod(bool forward)
{
    const ScheduleRunning &r = m_running.value();
    if (r.myCalendarView == MyCalendarView::gridWeek) {
        const QDate shown = CalendarUtil::getWeekStart(r.displayDate(Clock::instance().today()), m_settings.value().startFrom);
        showWeek(shown.addDays(forward ? 7 : -7));
        return;
    }
    const QDate next = CalendarLayout::step(
        CalendarUtil::toCalendarView(r.myCalendarView), m_controller.value().displayDate, r.weekLine, forward);
    m_controller.update([&next](CalendarController c) {
        c.displayDate = next;
        return c;
    });
}

void SchedulePage::goToday()
{
    const QDate today = Clock::instance().today();
    const MyCalendarView view = m_running.value().myCalendarView;
    if (view == MyCalendarView::gridWeek) {
        showWeek(CalendarUtil::getWeekStart(today, m_settings.value().startFrom));
        return;
    }
    // The list views select today, other views clear the selection.
    setSelectedDay(CalendarUtil::isListView(view) ? today : QDate());
    m_controller.update([&today](CalendarController c) {
        c.displayDate = today;
        return c;
    });
}

void SchedulePage::selectDate(const QDate &date)
{
    if (!date.isValid()) {
        return;
    }
    setSelectedDay(date);
    if (m_running.value().myCalendarView == MyCalendarView::month) {
        m_controller.update([&date](CalendarController c) {
            c.displayDate = date;
            return c;
        });
        m_running.changeCalendarViewAndShowBack(true, MyCalendarView::day);
    }
}

void SchedulePage::tapSlot(const QDateTime &dateTime)
{
    const MyCalendarView view = m_running.value().myCalendarView;
    setSelectedDay(dateTime.date());
    auto &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    if (presetsTime(view)) {
        entry.setDateTimePreselected(dateTime);
        // The end stays on the same day: an hour later, or 23:59 from 23:00.
        entry.setDateTime2(dateTime.addSecs(dateTime.time().hour() == 23 ? 59 * 60 : 3600));
    }
}

void SchedulePage::changeView(MyCalendarView view)
{
    m_running.changeCalendarView(view);
}

void SchedulePage::openAddTask()
{
    globalProviderContainer().read(inputtingCoreDataProvider).setParentIndexId(QString());
    PageUtil::openPage(this, PageUtil::kInputRouteName);
}

void SchedulePage::addTaskOn(const QDate &date)
{
    auto &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    entry.setNewCoreData(ScheduleEntryPreset::onDate(entry.value(), date));
    PageUtil::openPage(this, PageUtil::kInputRouteName);
}

void SchedulePage::openEvent(int index)
{
    if (index >= 0 && index < m_events.size()) {
        OpenDetailPageWrapper::openItem(this, *m_events.at(index).todoWithCategory, CoreDataType::todo);
    }
}

void SchedulePage::openDatePicker()
{
    const ScheduleRunning &r = m_running.value();
    const bool monthly
        = r.myCalendarView == MyCalendarView::month || r.myCalendarView == MyCalendarView::timelineMonth;
    DateSelectDialogOptions options;
    options.displayDateTime = r.displayDate(Clock::instance().today());
    options.selectDateTime = options.displayDateTime;
    options.firstDayOfWeek = m_settings.value().mondayFirst() ? 1 : 7;
    DialogUtil::showDateSelectDialog(this, false, monthly ? DateRangePickerView::year : DateRangePickerView::month,
        [this](const QDate &picked) { pickDate(picked); }, options);
}

void SchedulePage::pickDate(const QDate &picked)
{
    const MyCalendarView view = m_running.value().myCalendarView;
    if (view == MyCalendarView::gridWeek) {
        showWeek(CalendarUtil::getWeekStart(picked, m_settings.value().startFrom));
        return;
    }
    // A picked month selects no day.
    const bool noDay = view == MyCalendarView::month || view == MyCalendarView::timelineMonth;
    setSelectedDay(noDay ? QDate() : picked);
    m_controller.update([&picked](CalendarController c) {
        c.displayDate = picked;
        return c;
    });
}

QList<MyCalendarView> SchedulePage::menuViews() const
{
    // The list views need a small window that is not smaller than 500 × 500.
    const bool lists = Responsive::isSmall(this) && !outsideScreen();
    QList<MyCalendarView> views;
    for (const ScheduleMenuEntry &e : kScheduleMenu) {
        if (!CalendarUtil::isListView(e.view) || lists) {
            views << e.view;
        }
    }
    return views;
}

void SchedulePage::openViewMenu()
{
    // A pop-up under the menu button: each view with its icon; the current one in the accent colour.
    const QList<MyCalendarView> views = menuViews();
    const ThemeData &theme = ToolkitTheme::data();
    QList<SecondaryTapDialogItem> items;
    for (const MyCalendarView v : views) {
        for (const ScheduleMenuEntry &e : kScheduleMenu) {
            if (e.view == v) {
                const bool current = v == m_running.value().myCalendarView;
                const QColor color
                    = ToolkitTheme::color(current ? theme.paint.accentIcon : theme.scheme.onSurfaceVariant);
                items.append(
                    { IconUtil::icon(QString::fromLatin1(e.icon), color, 20), QString::fromUtf16(e.text) });
            }
        }
    }
    DialogUtil::showSecondaryTapDialog(
        this, m_menu->mapToGlobal(QPoint(0, m_menu->height())), items, [this, views](int i) {
            if (i >= 0 && i < views.size()) {
                changeView(views.at(i));
            }
        });
}

void SchedulePage::keyPressEvent(QKeyEvent *event)
{
    const MyCalendarView view = m_running.value().myCalendarView;
    const QDate selected = m_running.value().selectedDate.date();
    const QDate base = selected.isValid()  ? selected
        : view == MyCalendarView::gridWeek ? m_running.value().displayDate(Clock::instance().today())
                                           : m_controller.value().displayDate;
    const auto moveSelection = [this, view](const QDate &date) {
        // The period that shows the day first (the grid week's own week), then the day: a new
        // period marks no day of its own.
        if (view == MyCalendarView::gridWeek) {
            const QDate weekStart = CalendarUtil::getWeekStart(date, m_settings.value().startFrom);
            if (!m_running.value().visibleDates.contains(date)) {
                showWeek(weekStart);
            }
        } else if (!m_running.value().visibleDates.contains(date)) {
            m_controller.update([&date](CalendarController c) {
                c.displayDate = date;
                return c;
            });
        }
        setSelectedDay(date);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        moveSelection(base.addDays(-1));
        return;
    case Qt::Key_Right:
        moveSelection(base.addDays(1));
        return;
    case Qt::Key_Up:
        moveSelection(base.addDays(view == MyCalendarView::day ? -1 : -7));
        return;
    case Qt::Key_Down:
        moveSelection(base.addDays(view == MyCalendarView::day ? 1 : 7));
        return;
    case Qt::Key_PageUp:
        stepPeriod(false);
        return;
    case Qt::Key_PageDown:
        stepPeriod(true);
        return;
    case Qt::Key_T:
        goToday();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected.isValid()) {
            selectDate(selected);
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SchedulePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double h = Responsive::windowSize(this).height();
    if (m_lastHeight != 0 && h != m_lastHeight && m_running.value().myCalendarView == MyCalendarView::month) {
        // The month grid's rows follow the window (two below 500 × 500).
        QMetaObject::invokeMethod(
            this, [this] { changeView(MyCalendarView::month); }, Qt::QueuedConnection);
    }
    m_lastHeight = h;
    // The title's wording and the views' sizes follow the window's width class.
    refresh();
}

} // namespace tarnwick
