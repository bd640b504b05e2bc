/*
 * Shows the focus history held by a shared notifier and turns the user's actions into requests to
 * it. The notifier's changed signal and theme changes both lead to follow(), which copies the
 * state into the title, total, error line, list and calendar. Adding and deleting run as
 * coroutines that report success only while the page still exists. The chosen day travels both
 * ways between calendar and notifier; m_calendarDay and the early return in pickDay() keep the two
 * from answering each other.
 */
#include "ui/focus/FocusHistoryPage.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/focus/FocusHistoryNotifier.h"
#include "core/net/ErrorText.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/focus/FocusHistoryAddRecordDialog.h"
#include "ui/focus/FocusHistoryListModel.h"
#include "ui/focus/FocusHistoryRecordDelegate.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/MonthCalendarWidget.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/PlaceholderColumn.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace tarnwick {

namespace {

// The today button: a calendar icon with today's day of the month in bold over its lower part.
class FocusHistoryTodayButton : public QToolButton
{
public:
    explicit FocusHistoryTodayButton(QWidget *parent)
        : QToolButton(parent)
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("今天"));
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints first, so that its hover and pressed looks lie under the icon. The
        // button has no icon of its own set, hence the pixmap is drawn by hand.
        QToolButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant);
        const int icon = 24;
        // In the 36 px button the 24 px box starts at 6, 6.
        const QRect box((width() - icon) / 2, (height() - icon) / 2, icon, icon);
        p.drawPixmap(box, IconUtil::pixmap(QStringLiteral("date"), ink, icon, devicePixelRatioF()));
        QFont f = font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        // Moving only the top edge down by 9 leaves a text area 15 px high, from y 15 to 30, so
        // the number's centre lies 4.5 px below the icon's. The day is read at each paint and is
        // as fresh as the last repaint.
        p.drawText(box.adjusted(0, 9, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter,
            QString::number(Clock::instance().today().day()));
    }
};

// Sets no icon: the icons are tinted with a theme colour, so the page's theme follower sets them
// and renews them.
QToolButton *focusHistoryAction(const QString &tip, const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(22, 22));
    return b;
}

// The parameters are taken by value because they must live in the coroutine's frame across the
// co_await; a reference could dangle once the caller has returned. Callers drop the returned task,
// which is allowed: a QCoro task starts at once and runs on without its handle.
QCoro::Task<void> runFocusHistoryDelete(QPointer<QWidget> page, QString id)
{
    // The notifier comes from the container and not from the page's member, as the page may be
    // destroyed during the wait.
    auto &notifier = globalProviderContainer().read(focusHistoryProvider);
    const bool deleted = co_await notifier.deleteRecord(id);
    // The page is tested after the wait, since it can go away in between. A failed deletion shows
    // no toast here.
    if (deleted && page) {
        ToastUtil::showSuccess(QStringLiteral("已删除专注记录"));
    }
}

// Works like the deletion above: arguments by value, the notifier from the container, and a toast
// only on success with the page still there.
QCoro::Task<void> runFocusHistoryAdd(QPointer<QWidget> page, FocusHistoryManualRecordResult result)
{
    auto &notifier = globalProviderContainer().read(focusHistoryProvider);
    const bool added = co_await notifier.addManualRecord(
        result.start, result.end, result.todoIndexId, tomatoTypeNumber(result.tomatoType));
    if (added && page) {
        ToastUtil::showSuccess(QStringLiteral("已补录专注记录"));
    }
}

} // namespace

FocusHistoryPage::FocusHistoryPage(bool embedded, QWidget *parent)
    : QWidget(parent)
    , m_notifier(globalProviderContainer().read(focusHistoryProvider))
    , m_embedded(embedded)
{
    setObjectName(QStringLiteral("FocusHistoryPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title bar: an icon on wide windows, the chosen day, then today, refresh and add.
    m_bar = new SidePageTitleBar(QString(), this);
    m_bar->setNavigationVisible(!embedded);
    m_bar->titleLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // After the label's own theme follower, which would give it the title bar's smaller style.
    QLabel *title = m_bar->titleLabel();
    ToolkitTheme::follow(title, [title] { title->setFont(ToolkitTheme::font(ToolkitTheme::data().titleLarge, 700)); });
    // The cast is unchecked, so the title bar's layout must be a QHBoxLayout. The insertions below
    // also count on the order of the items the bar already holds.
    auto *barRow = static_cast<QHBoxLayout *>(m_bar->layout());
    m_titleIcon = new QLabel(m_bar);
    m_titleIcon->setObjectName(QStringLiteral("historyTitleIcon"));
    m_titleIcon->setFixedSize(24, 24);
    // Index 1 puts the icon right after the bar's first item.
    barRow->insertWidget(1, m_titleIcon);
    auto *actions = new QWidget(m_bar);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    m_todayButton = new FocusHistoryTodayButton(actions);
    m_todayButton->setObjectName(QStringLiteral("focusHistoryToday"));
    // The row holds this wrapper and not the button itself, so the button is shown and hidden
    // through m_today.
    m_today = new MyAnimatedVisibility(m_todayButton, false, 500, actions);
    m_refresh = focusHistoryAction(QStringLiteral("刷新"), QStringLiteral("focusHistoryRefresh"), actions);
    m_add = focusHistoryAction(QStringLiteral("补录专注"), QStringLiteral("focusHistoryAdd"), actions);
    actionRow->addWidget(m_today);
    actionRow->addWidget(m_refresh);
    actionRow->addWidget(m_add);
    // Inserting at count() - 1 keeps the bar's last item last: with four items the actions go in
    // at index 3, between the third and the fourth.
    barRow->insertWidget(barRow->count() - 1, actions);
    connect(m_todayButton, &QToolButton::clicked, this, [this] { pressToday(); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { pressRefresh(); });
    connect(m_add, &QToolButton::clicked, this, [this] { pressAdd(); });
    outer->addWidget(m_bar);

    // follow() selects the pages by number, so the order of adding matters: 0 is the placeholder,
    // 1 the signed-in content.
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack, 1);

    // Signed out: the placeholder with its sign-in button.
    auto *placeholder = new QWidget(m_stack);
    auto *placeholderOuter = new QHBoxLayout(placeholder);
    auto *placeholderColumn = new QWidget(placeholder);
    placeholderColumn->setMaximumWidth(360);
    auto *column = new QVBoxLayout(placeholderColumn);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new EmptyWidget(QStringLiteral("登录后查看专注历史"),
        QStringLiteral("登录账号即可同步番茄钟历史记录"), 0, 100, placeholderColumn));
    auto *signIn = new QPushButton(QStringLiteral("去登录"), placeholderColumn);
    signIn->setObjectName(QStringLiteral("focusHistorySignIn"));
    signIn->setCursor(Qt::PointingHandCursor);
    signIn->setMinimumHeight(40);
    column->addWidget(signIn);
    // With the margins of the texts above, so that its two lines share the text evenly.
    column->addWidget(PlaceholderColumn::centred(ToolkitTheme::label(
        QStringLiteral("未登录状态下可继续专注，但不会展示历史列表。"), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); }, placeholderColumn)));
    column->addStretch(1);
    // The column takes the panel's width up to its own limit and is centred in what is left.
    placeholderOuter->setContentsMargins(16, 0, 16, 0);
    // The stretches 1, 1000 and 1 give a narrow panel almost wholly to the column. With 1002 px
    // between the margins the column stops at 360 and the remaining 642 are split into 321 on each
    // side.
    placeholderOuter->addStretch(1);
    placeholderOuter->addWidget(placeholderColumn, 1000);
    placeholderOuter->addStretch(1);
    connect(signIn, &QPushButton::clicked, this, [this] {
        QPointer<FocusHistoryPage> self(this);
        // The callback may run after the page is gone, and it reaches m_notifier through the page,
        // so it tests the guarded pointer first.
        LoginCheckDialog::checkLoginForFocusHistory(this, [self] {
            if (self) {
                self->m_notifier.refresh();
            }
        });
    });
    ToolkitTheme::follow(signIn, [signIn] {
        const ColorScheme &s = ToolkitTheme::scheme();
        signIn->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                           "border-radius: 20px; padding: 0 24px; }")
                .arg(ToolkitTheme::color(s.primary).name(), ToolkitTheme::color(s.onPrimary).name()));
    });
    m_stack->addWidget(placeholder);

    // Signed in: calendar, error line, total band and the list area.
    auto *content = new QWidget(m_stack);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(12, 0, 12, 12);
    contentColumn->setSpacing(8);
    m_controller = new DatePickerController(this);
    MonthCalendarWidget::Options calendarOptions;
    calendarOptions.initialDate = m_notifier.value().selectedDate.date();
    calendarOptions.controller = m_controller;
    calendarOptions.onDateSelected = [this](const QDate &day) { pickDay(day); };
    m_calendar = new MonthCalendarWidget(calendarOptions, content);
    m_calendar->setFixedHeight(320);
    // The calendar starts on the notifier's day. Recording that here keeps the first follow() from
    // driving the calendar to the day it already shows.
    m_calendarDay = calendarOptions.initialDate;
    contentColumn->addWidget(m_calendar);
    m_error = ToolkitTheme::label(
        QString(), &ThemeData::bodySmall, [] { return ToolkitTheme::color(ToolkitTheme::scheme().error); },
        content);
    m_error->setObjectName(QStringLiteral("focusHistoryError"));
    contentColumn->addWidget(m_error);
    m_total = ToolkitTheme::label(
        QString(), &ThemeData::titleSmall,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, content, 700);
    m_total->setObjectName(QStringLiteral("focusHistoryTotal"));
    m_total->setContentsMargins(12, 8, 12, 8);
    // The label paints its own band: auto fill uses the palette's Window colour, which the
    // follower below sets again for each theme.
    m_total->setAutoFillBackground(true);
    ToolkitTheme::follow(m_total, [this] {
        QPalette p = m_total->palette();
        p.setColor(QPalette::Window, ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainer));
        m_total->setPalette(p);
    });
    contentColumn->addWidget(m_total);

    m_listArea = new QStackedWidget(content);
    // These pages are also selected by number in follow(): 0 is loading, 1 the list, 2 the note
    // for an empty day.
    m_listArea->addWidget(new LoadingWidget(0, 24, m_listArea));
    m_model = new FocusHistoryListModel(this);
    m_list = new QListView(m_listArea);
    m_list->setObjectName(QStringLiteral("focusHistoryList"));
    m_list->setModel(m_model);
    // A delete press arrives as a record id and not as a row, because a reload can move the rows
    // while the confirmation is open.
    m_list->setItemDelegate(
        new FocusHistoryRecordDelegate([this](const QString &id) { pressDelete(id); }, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets mouse moves arrive with no button pressed, as hover feedback on a row needs.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(new EmptyWidget(QStringLiteral("暂无专注记录"),
        QStringLiteral("点击右上角 + 按钮可补录专注记录"), 0, 100, m_listArea));
    // The list takes what the calendar leaves and asks for no height of its own: with the empty
    // note's height the signed-in page would not fit the smallest window beside the title (the
    // window then grows past its size, and the signed-out page, stacked with it, is squeezed).
    m_listArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    contentColumn->addWidget(m_listArea, 1);
    m_stack->addWidget(content);

    // The notifier belongs to the global container and is not owned by the page. Passing `this` as
    // the context ends the connection when the page is destroyed.
    connect(&m_notifier, &NotifierBase::changed, this, [this] { follow(); });
    // Comes after all widgets are built, since the follower uses them. The ink is baked into the
    // icons, so a theme change has to make them anew.
    ToolkitTheme::follow(this, [this] {
        const QColor ink = ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant);
        m_refresh->setIcon(IconUtil::icon(QStringLiteral("sync"), ink));
        m_add->setIcon(IconUtil::icon(QStringLiteral("add"), ink));
        m_titleIcon->setPixmap(IconUtil::pixmap(QStringLiteral("history"),
            ToolkitTheme::color(ToolkitTheme::data().paint.accentText), 24, devicePixelRatioF()));
        follow();
    });
}

FocusHistoryPage::~FocusHistoryPage() = default;

// Runs on every notifier and theme change, so it must be harmless to repeat: equal records leave
// the model alone and an unchanged day leaves the calendar alone.
void FocusHistoryPage::follow()
{
    const FocusHistoryState &s = m_notifier.value();
    const QDate day = s.selectedDate.date();
    m_bar->setTitle(titleText());
    followWindow();
    m_today->setShown(day != Clock::instance().today());
    m_stack->setCurrentIndex(s.isLoggedIn ? 1 : 0);
    m_error->setText(errorText());
    m_error->setVisible(!errorText().isEmpty());
    m_total->setText(totalText());
    m_model->setEntries(s.records);
    // Loading wins over the record count. While loading, three old records still give page 0;
    // afterwards three records give 1 and none gives 2.
    m_listArea->setCurrentIndex(s.isLoading ? 0 : s.records.isEmpty() ? 2 : 1);
    // The calendar follows the chosen day however it changed (today button, sign-in, a pick).
    if (day.isValid() && day != m_calendarDay) {
        // Stored before the calendar is touched, because tapDate() can come back through
        // onDateSelected into pickDay(). There the day equals the notifier's, and the call returns
        // without a new request.
        m_calendarDay = day;
        // The month view and the day's month are brought up before the tap, so that the day is on
        // display when it is selected.
        m_controller->setView(DateRangePickerView::month);
        m_controller->setDisplayDate(day);
        // A day that the picker has already selected is not tapped a second time.
        if (m_calendar->picker()->selectedDate() != day) {
            m_calendar->picker()->tapDate(day);
        }
    }
}

// The answer depends on the window and not on the notifier's state, so resizing and showing call
// this as well as follow().
void FocusHistoryPage::followWindow()
{
    m_titleIcon->setVisible(Responsive::isLarge(this) || Responsive::isLandscape(this));
}

void FocusHistoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followWindow();
}

// The page can be built without a parent, so the check made in the constructor may not have seen
// the real window. It is repeated once the page is shown.
void FocusHistoryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followWindow();
}

void FocusHistoryPage::pickDay(const QDate &day)
{
    // Stops the echo of follow()'s own tapDate(), and also spares a request when the user picks
    // the day that is already chosen.
    if (day == m_notifier.value().selectedDate.date()) {
        return;
    }
    // Must come before changeDate(), whose changed signal may run follow() at once; with the old
    // value there, follow() would drive the calendar to the day just picked in it.
    m_calendarDay = day;
    m_notifier.changeDate(QDateTime(day, QTime(0, 0)));
}

// Repeats the choices that follow() makes for its two stacks. A new state or a changed precedence
// must be put into both, or this answer would differ from what is on screen.
FocusHistoryPage::Body FocusHistoryPage::body() const
{
    const FocusHistoryState &s = m_notifier.value();
    if (!s.isLoggedIn) {
        return Body::signIn;
    }
    return s.isLoading ? Body::loading : s.records.isEmpty() ? Body::empty : Body::records;
}

QString FocusHistoryPage::titleText() const
{
    return m_notifier.value().selectedDate.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString FocusHistoryPage::totalText() const
{
    return QStringLiteral("总专注：") + MyTimeUtil::seconds2Str(m_notifier.value().totalFocusLength);
}

// Without an error this gives an empty string, which follow() takes as the sign to hide the error
// line.
QString FocusHistoryPage::errorText() const
{
    const std::optional<QString> &error = m_notifier.value().errorMessage;
    return error ? QStringLiteral("加载失败：") + ErrorText::forUser(*error) : QString();
}

bool FocusHistoryPage::todayButtonShown() const
{
    return m_today->isShown();
}

// Unlike pickDay() this leaves m_calendarDay alone, so that follow() sees a new day and moves the
// calendar to it. It also passes the request on when today is already chosen.
void FocusHistoryPage::pressToday()
{
    m_notifier.changeDate(Clock::instance().now());
}

void FocusHistoryPage::pressRefresh()
{
    m_notifier.refresh();
}

void FocusHistoryPage::pressAdd()
{
    // No callback is given here, so signing in does not open the add dialog afterwards; the user
    // presses the button again.
    if (!LoginCheckDialog::checkLoginForFocusHistory(this)) {
        return;
    }
    QPointer<QWidget> self(this);
    // The day is read when the dialog opens, so the record belongs to that day even if another one
    // is chosen before saving.
    FocusHistoryAddRecordDialog::show(this, m_notifier.value().selectedDate.date(),
        [self](const FocusHistoryManualRecordResult &result) { runFocusHistoryAdd(self, result); });
}

// Only asks for confirmation; the deletion starts from onOk. An empty id names no record, so no
// question is put.
void FocusHistoryPage::pressDelete(const QString &tomatoIndexId)
{
    if (tomatoIndexId.isEmpty()) {
        return;
    }
    SimpleDialogOptions options;
    options.okText = QStringLiteral("删除");
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = true;
    QPointer<QWidget> self(this);
    // The id is captured by value, since the caller's string may be gone when the user confirms.
    // The list is not changed here but follows when the notifier reports its new state.
    options.onOk = [self, tomatoIndexId] { runFocusHistoryDelete(self, tomatoIndexId); };
    DialogUtil::showSimpleDialog(
        this, QStringLiteral("确定要删除这条专注记录吗？"), QStringLiteral("删除专注记录"), options);
}

} // namespace tarnwick
