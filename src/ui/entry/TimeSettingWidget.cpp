#include "ui/entry/TimeSettingWidget.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/entry/ReminderValue.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/entry/FastTimeItemWidget.h"
#include "ui/entry/NoticeListWidget.h"
#include "ui/entry/RepeatListWidget.h"
#include "ui/entry/TimeSettingItemWidget.h"
#include "ui/entry/TimeSettingTimePicker.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/CheckUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/FitScrollArea.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/MonthCalendarWidget.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
// Rounds the top of the first visible row and the bottom of the last one, so that the rows look
// like one card.
constexpr int kCardRadius = 12;
// The month grid at the sheet's width (it keeps its own width-to-height ratio).
constexpr int kCalendarHeight = 300;

QDateTime atTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, time);
}

// Makes an empty centred label for use inside a button; refresh fills in the text. Mouse events
// pass through it, so a click on the text still presses the button.
QLabel *cellLabel(const TextStyle ThemeData::*style, QWidget *parent, double opacity = 1.0)
{
    QLabel *label = TT::label(
        QString(), style, [opacity] { return TT::color(TT::data().paint.text, opacity); }, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

TimeSettingWidget::TimeSettingWidget(
    const Todo &todo, OnSave onSave, OnClear onClear, InputtingCoreDataNotifier *pendingEntry, QWidget *parent)
    : QWidget(parent)
    , m_state(todo, Clock::instance().now())
    , m_onSave(std::move(onSave))
    , m_onClear(std::move(onClear))
    , m_pendingEntry(pendingEntry)
{
    setObjectName(QStringLiteral("timeSettingWidget"));
    setMinimumWidth(320);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(buildHeader());
    // The ×/✓ row stays in view; what lies under it scrolls when the window is too low for all.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("timeSettingBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(12);
    m_pages = new QStackedWidget(body);
    m_datePage = buildDatePage();
    m_pages->addWidget(m_datePage);
    column->addWidget(m_pages);
    column->addWidget(buildCard());
    auto *clear = new TextButton(
        QStringLiteral("清除"), [] { return TT::color(TT::data().paint.errorText); }, &ThemeData::titleSmall,
        body);
    clear->setObjectName(QStringLiteral("timeSettingClear"));
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // Copied before closing, so that the call below does not depend on this widget outliving
        // closeSheet.
        const OnClear onClear = m_onClear;
        closeSheet();
        if (onClear) {
            onClear();
        }
    });
    column->addWidget(clear, 0, Qt::AlignHCenter);
    outer->addWidget(FitScrollArea::underHeader(body, this), 1);
    if (m_state.isPeriod()) {
        m_periodPage = buildPeriodPage();
        m_pages->addWidget(m_periodPage);
        m_pages->setCurrentWidget(m_periodPage);
    }
    // Comes last, because it writes to the rows and cells built above.
    refresh();
}

ModalLayer *TimeSettingWidget::showSheet(
    QWidget *context, const Todo &todo, OnSave onSave, OnClear onClear, InputtingCoreDataNotifier *pendingEntry)
{
    auto *sheet = new TimeSettingWidget(todo, std::move(onSave), std::move(onClear), pendingEntry);
    CustomSheetOptions options;
    options.paddingTop = 8;
    // The room of the bottom bar (28 where the window has no inset of its own); the width is
    // the sheets' own.
    options.paddingBottom = int(ScreenUtil::getBottomBarHeight());
    ModalLayer *layer = BottomSheetUtil::showCustomBottomSheet(context, sheet, std::move(options));
    if (layer) {
        QPointer<TimeSettingWidget> guard(sheet);
        // Answers whether the sheet may close. With an unsaved reminder it says no and lets
        // tryClose ask, and the user's answer then closes the sheet. If the widget is already gone
        // there is nothing to ask about.
        layer->setCloseGuard([guard] {
            if (!guard || !guard->m_state.hasUnsavedReminder()) {
                return true;
            }
            guard->tryClose();
            return false;
        });
    }
    return layer;
}

// Opens the sheet on the entry being typed. The notifier is passed along too, so date and time
// changes can be written to it before anything is saved.
ModalLayer *TimeSettingWidget::showForPendingEntry(QWidget *context)
{
    auto &pending = globalProviderContainer().read(inputtingCoreDataProvider);
    QPointer<InputtingCoreDataNotifier> entry(&pending);
    return showSheet(
        context, pending.value(),
        [entry](const Todo &result) {
            // Starts from the entry's value at the moment of saving, not from the copy the sheet
            // was opened with, and applies the edited schedule to it.
            if (entry) {
                entry->setNewCoreDataManual(TimeSettingState::withSchedule(entry->value(), result));
            }
        },
        [entry] {
            if (entry) {
                entry->clearDateAndTimeAndNotice();
            }
        },
        &pending);
}

ModalLayer *TimeSettingWidget::layer() const
{
    // Looked up on each call instead of being stored, as the widget is built before it is put in a
    // layer. The result can be null, which closeSheet and isShown both check.
    return ModalLayer::enclosing(this);
}

bool TimeSettingWidget::isShown() const
{
    const ModalLayer *l = layer();
    return l && l->isOpen();
}

void TimeSettingWidget::closeSheet()
{
    if (ModalLayer *l = layer()) {
        l->dismiss();
    }
}

QWidget *TimeSettingWidget::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    const auto iconColor = [] { return QColor(Qt::transparent); };
    auto *close = new SmallIconButton(
        IconUtil::icon(QStringLiteral("close"), TT::color(TT::data().paint.icon), 22), iconColor,
        [this] { tryClose(); }, 36, header);
    close->setObjectName(QStringLiteral("timeSettingClose"));
    close->setToolTip(QStringLiteral("关闭"));
    // The switch uses 0 for a single date and 1 for a period, and setMode uses the same numbers
    // when it sets the position.
    m_modeSwitch = new MyToggleSwitch(MyToggleSwitchSize::large, m_state.isPeriod() ? 1 : 0, { 0, 1 },
        { QStringLiteral("日期"), QStringLiteral("时段") },
        [this](const QVariant &value) { setMode(value.toInt() == 1); }, header);
    m_modeSwitch->setObjectName(QStringLiteral("timeSettingMode"));
    auto *confirm = new SmallIconButton(
        IconUtil::icon(QStringLiteral("check"), TT::color(TT::data().paint.accentIcon), 22), iconColor,
        [this] { saveAndPop(); }, 36, header);
    confirm->setObjectName(QStringLiteral("timeSettingConfirm"));
    confirm->setToolTip(QStringLiteral("确定"));
    row->addWidget(close);
    row->addStretch();
    row->addWidget(m_modeSwitch);
    row->addStretch();
    row->addWidget(confirm);
    return header;
}

QWidget *TimeSettingWidget::buildDatePage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *quick = new QHBoxLayout;
    quick->setSpacing(4);
    const QDate today = Clock::instance().today();
    // Shared by the quick buttons for whole days. It sets the date, removes the time from the
    // pending entry and saves at once, so no refresh is needed.
    const auto quickDate = [this](const QDate &date) {
        m_state.quickDate(date);
        if (m_pendingEntry) {
            m_pendingEntry->setDateManual(date.startOfDay());
            m_pendingEntry->clearTimeManual();
        }
        saveAndPop();
    };
    using P = FastTimeItemWidget::Picture;
    struct Choice
    {
        const char *name;
        P picture;
        QString small;
        QString label;
        std::function<void()> tap;
    };
    // The taps ask the clock again and do not reuse the date read above, which only labels the
    // picture. A sheet opened on the 14th and used after midnight shows 14 but sets the 15th.
    const Choice choices[] = {
        { "quickToday", P::calendar, QString::number(today.day()), QStringLiteral("今天"),
            [quickDate] { quickDate(Clock::instance().today()); } },
        { "quickTonight", P::night, QString(), QStringLiteral("今晚"),
            [this] {
                // Read once, so the state and the pending entry get the same day even if midnight
                // falls between the two calls.
                const QDate day = Clock::instance().today();
                m_state.tonight(day, remindAtStart());
                if (m_pendingEntry) {
                    m_pendingEntry->setTimeManual(atTime(day, QTime(19, 0)));
                }
                saveAndPop();
            } },
        { "quickTomorrow", P::sun, QString(), QStringLiteral("明天"),
            [quickDate] { quickDate(Clock::instance().today().addDays(1)); } },
        { "quickSaturday", P::calendar, QStringLiteral("Sa"), QStringLiteral("本周六"),
            [quickDate] { quickDate(MyTimeUtil::thisSaturday().date()); } },
        { "quickMonday", P::calendar, QStringLiteral("Mo"), QStringLiteral("下周一"),
            [quickDate] { quickDate(MyTimeUtil::nextMonday().date()); } },
    };
    for (const Choice &c : choices) {
        auto *item = new FastTimeItemWidget(c.picture, c.small, c.label, c.tap, page);
        item->setObjectName(QString::fromLatin1(c.name));
        quick->addWidget(item, 1);
    }
    column->addLayout(quick);
    MonthCalendarWidget::Options options;
    options.initialDate = m_state.startDate();
    // A tap in the calendar keeps the sheet open, so the rows are refreshed. Unlike a quick date
    // it does not call clearTimeManual on the entry.
    options.onDateSelected = [this](const QDate &date) {
        m_state.pickDate(date);
        if (m_pendingEntry) {
            m_pendingEntry->setDateManual(date.startOfDay());
        }
        refresh();
    };
    m_dateCalendar = new MonthCalendarWidget(options, page);
    m_dateCalendar->setObjectName(QStringLiteral("dateCalendar"));
    m_dateCalendar->setMinimumHeight(kCalendarHeight);
    column->addWidget(m_dateCalendar);
    return page;
}

// Builds the range calendar, the all-day switch and the two time cells. Nothing on this page
// writes to m_pendingEntry, so a period reaches the entry only through the save callback.
QWidget *TimeSettingWidget::buildPeriodPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    MonthCalendarWidget::Options options;
    options.selectionMode = MonthCalendarWidget::SelectionMode::range;
    // The range is read from the state once, at building time. The state must therefore hold the
    // period before this method is called.
    options.initialDate = m_state.startDate();
    options.initialEndDate = m_state.endDate();
    options.onRangeSelected = [this](const QDate &start, const QDate &end) {
        m_state.pickRange(start, end);
        refresh();
    };
    auto *calendar = new MonthCalendarWidget(options, page);
    calendar->setObjectName(QStringLiteral("periodCalendar"));
    calendar->setMinimumHeight(kCalendarHeight);
    column->addWidget(calendar);

    auto *allDay = new QHBoxLayout;
    allDay->setContentsMargins(4, 0, 4, 0);
    allDay->addWidget(TT::label(
        QStringLiteral("全天"), &ThemeData::titleSmall, [] { return TT::color(TT::data().paint.text); }, page));
    allDay->addStretch();
    m_allDaySwitch = new MySwitch(m_state.isAllDay(), [this](bool on) {
        m_state.setAllDay(on);
        refresh();
    }, page);
    m_allDaySwitch->setObjectName(QStringLiteral("allDaySwitch"));
    allDay->addWidget(m_allDaySwitch);
    column->addLayout(allDay);

    auto *cells = new QHBoxLayout;
    // The label pointers are passed by reference and set here, so when the page is built again the
    // members point to the new labels before refresh uses them.
    const auto cell = [page](const char *name, QLabel *&date, QLabel *&time, std::function<void()> tap) {
        auto *button = new RowButton(page);
        button->setObjectName(QString::fromLatin1(name));
        auto *stack = new QVBoxLayout(button);
        stack->setContentsMargins(8, 8, 8, 8);
        date = cellLabel(&ThemeData::titleMedium, button);
        time = cellLabel(&ThemeData::bodySmall, button, 0.6);
        stack->addWidget(date);
        stack->addWidget(time);
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(tap));
        return button;
    };
    cells->addWidget(cell("startCell", m_startDate, m_startTime, [this] { pickStartTime(); }), 1);
    QLabel *arrow = new QLabel(page);
    arrow->setPixmap(IconUtil::pixmap(QStringLiteral("right"), TT::color(TT::data().paint.icon, 0.5), 20,
        devicePixelRatioF()));
    cells->addWidget(arrow);
    cells->addWidget(cell("endCell", m_endDate, m_endTime, [this] { pickEndTime(); }), 1);
    column->addLayout(cells);
    return page;
}

QWidget *TimeSettingWidget::buildCard()
{
    auto *card = new QWidget(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    // A gap of one pixel between the rows separates them without a drawn line.
    column->setSpacing(1);
    m_timeRow = new TimeSettingItemWidget(QStringLiteral("focus_off"), QStringLiteral("时间"),
        [this] { pickTime(); },
        [this] {
            m_state.clearTime();
            // Of the three clear actions only this one also changes the pending entry; reminders
            // and the repeat rule wait for the save.
            if (m_pendingEntry) {
                m_pendingEntry->clearTimeManual();
            }
            refresh();
        },
        kCardRadius, 0, card);
    m_timeRow->setObjectName(QStringLiteral("timeRow"));
    m_noticeRow = new TimeSettingItemWidget(QStringLiteral("alarm"), QStringLiteral("提醒"),
        [this] { editNotices(); },
        [this] {
            m_state.clearNotices();
            refresh();
        },
        0, 0, card);
    m_noticeRow->setObjectName(QStringLiteral("noticeRow"));
    m_repeatRow = new TimeSettingItemWidget(QStringLiteral("repeat"), QStringLiteral("重复"),
        [this] { editRepeat(); },
        [this] {
            m_state.clearRepeat();
            refresh();
        },
        0, kCardRadius, card);
    m_repeatRow->setObjectName(QStringLiteral("repeatRow"));
    column->addWidget(m_timeRow);
    column->addWidget(m_noticeRow);
    column->addWidget(m_repeatRow);
    return card;
}

// Copies the state into all rows and, if it exists, the period page. Call it after each change to
// m_state, because the widgets do not watch the state.
void TimeSettingWidget::refresh()
{
    const bool period = m_state.isPeriod();
    m_timeRow->setVisible(!period);
    // A period hides the time row, which makes the reminder row the top one, so it takes over the
    // rounded corners.
    m_noticeRow->setRadii(period ? kCardRadius : 0, 0);
    m_timeRow->setValue(m_state.timeRowText(), m_state.startTime().isValid());
    // The reminders are held as text, and "[]" is the empty list. Any other text makes the row
    // active and shows its clear button.
    m_noticeRow->setValue(m_state.noticeRowText(), m_state.noticeList() != QStringLiteral("[]"));
    m_repeatRow->setValue(m_state.repeatRowText(), m_state.repeat().repeatMode != 0);
    if (m_periodPage) {
        m_allDaySwitch->setValue(m_state.isAllDay());
        m_startDate->setText(m_state.startCellDate());
        m_startTime->setText(m_state.startCellTime());
        m_endDate->setText(m_state.endCellDate());
        m_endTime->setText(m_state.endCellTime());
    }
}

void TimeSettingWidget::switchPage(QWidget *page)
{
    m_pages->setCurrentWidget(page);
    // The new body fades in.
    auto *effect = new QGraphicsOpacityEffect(m_pages);
    // The stack takes ownership of the effect, and setting another one deletes the one before.
    m_pages->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", m_pages);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Removes the effect after the fade, so the pages are painted directly again and not through
    // an offscreen image.
    connect(fade, &QPropertyAnimation::finished, m_pages, [this] { m_pages->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TimeSettingWidget::setMode(bool period)
{
    // Also keeps the switch in step when the mode is set from code. Nothing more happens if the
    // mode is already the right one.
    m_modeSwitch->setCurrent(period ? 1 : 0);
    if (period == m_state.isPeriod()) {
        return;
    }
    // Must come before buildPeriodPage, which reads the start and end dates from the state.
    m_state.setPeriodMode(period, Clock::instance().now());
    if (period) {
        // The range calendar opens on the period the switch just made.
        if (m_periodPage) {
            // removeWidget only takes the page out of the stack, so it has to be deleted
            // separately. That is deferred, so handlers of the old page that are still running can
            // finish.
            m_pages->removeWidget(m_periodPage);
            m_periodPage->deleteLater();
        }
        m_periodPage = buildPeriodPage();
        m_pages->addWidget(m_periodPage);
        switchPage(m_periodPage);
    } else {
        switchPage(m_datePage);
    }
    refresh();
}

bool TimeSettingWidget::remindAtStart()
{
    // The result goes into the state together with a picked time or "tonight". A false does not
    // stop the pick, whereas editNotices gives up on it.
    return CheckUtil::checkHasShowNotifySetting(this, false);
}

void TimeSettingWidget::pickTime()
{
    QPointer<TimeSettingWidget> self(this);
    TimeSettingTimePicker::show(this, m_state.startPickerTime(Clock::instance().now()), [self](const QTime &time) {
        // Two checks are needed: the pointer covers a destroyed widget, isShown one that still
        // exists although its layer is no longer open.
        if (!self || !self->isShown()) {
            return;
        }
        self->m_state.pickTime(time, self->remindAtStart());
        if (self->m_pendingEntry) {
            // Uses the start date as the state holds it after the pick, so this line has to follow
            // pickTime.
            self->m_pendingEntry->setTimeManual(atTime(self->m_state.startDate(), time));
        }
        self->refresh();
    });
}

void TimeSettingWidget::pickStartTime()
{
    QPointer<TimeSettingWidget> self(this);
    TimeSettingTimePicker::show(this, m_state.startPickerTime(Clock::instance().now()), [self](const QTime &time) {
        if (self && self->isShown()) {
            self->m_state.pickStartTime(time);
            self->refresh();
        }
    });
}

void TimeSettingWidget::pickEndTime()
{
    QPointer<TimeSettingWidget> self(this);
    TimeSettingTimePicker::show(this, m_state.endPickerTime(Clock::instance().now()), [self](const QTime &time) {
        if (!self || !self->isShown()) {
            return;
        }
        // A false means that the state refused the time. The user is told why, and the cells are
        // not refreshed.
        if (!self->m_state.pickEndTime(time)) {
            ToastUtil::showError(QStringLiteral("结束时间必须大于开始时间"));
            return;
        }
        self->refresh();
    });
}

void TimeSettingWidget::editNotices()
{
    // Without the notification setting the list is not opened at all.
    if (!CheckUtil::checkHasShowNotifySetting(this)) {
        return;
    }
    QPointer<TimeSettingWidget> self(this);
    auto *list = new NoticeListWidget(m_state.noticeType(), m_state.powerfulNotice(),
        ReminderValue::decode(m_state.noticeList()), [self](const QList<qint64> &values) {
            if (self) {
                self->m_state.setNotices(values);
                self->refresh();
            }
        });
    // The sheet gets a title but no confirm or cancel callback. Changes come back only through the
    // list's own callback, which puts them straight into the state.
    CustomSheetOptions options;
    options.title = QStringLiteral("提醒");
    BottomSheetUtil::showCustomBottomSheet(this, list, std::move(options));
}

void TimeSettingWidget::editRepeat()
{
    QPointer<TimeSettingWidget> self(this);
    // A reported rule goes straight into the state and the row. It still has to be saved with the
    // sheet to reach the caller.
    auto *editor = new RepeatListWidget(m_state.repeat(), [self](const TodoRepeatDto &rule) {
        if (self) {
            self->m_state.setRepeat(rule);
            self->refresh();
        }
    });
    CustomSheetOptions options;
    options.title = QStringLiteral("重复");
    BottomSheetUtil::showCustomBottomSheet(this, editor, std::move(options));
}

void TimeSettingWidget::saveAndPop()
{
    // The result and the callback are copied while the widget is certain to exist. The sheet is
    // closed before the callback runs, so the caller can react, for instance by opening another
    // layer, without this sheet in the way.
    const Todo result = m_state.result();
    const OnSave onSave = m_onSave;
    closeSheet();
    if (onSave) {
        onSave(result);
    }
}

void TimeSettingWidget::tryClose()
{
    if (!m_state.hasUnsavedReminder()) {
        closeSheet();
        return;
    }
    QPointer<TimeSettingWidget> self(this);
    // The question can outlast the sheet, so both answers first check that there is still an open
    // sheet to act on.
    const auto stillShown = [self] { return self && self->isShown(); };
    SimpleDialogOptions options;
    options.okText = QStringLiteral("保存");
    options.cancelText = QStringLiteral("不保存");
    // Leaves the user only the two answers, so the question cannot be dismissed without choosing.
    options.cancelable = false;
    options.onOk = [self, stillShown] {
        if (stillShown()) {
            self->saveAndPop();
        }
    };
    // Closes without calling onSave. Dates and times already written to m_pendingEntry stay there,
    // as nothing here takes them back.
    options.onCancel = [self, stillShown] {
        if (stillShown()) {
            self->closeSheet();
        }
    };
    DialogUtil::showSimpleDialog(this, QStringLiteral("是否保存提醒设置？"), QStringLiteral("提醒未保存"), options);
}

} // namespace tarnwick
