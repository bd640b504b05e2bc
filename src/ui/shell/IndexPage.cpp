/*
 * Assembles the main workspace: a side rail or bottom bar around a stack of pages, with an undo
 * button floating over them. Navigation only writes the page index; changes of the watched
 * providers, the theme and the window size lead to rebuild, which brings the widgets up to date
 * and then runs the effect methods. Those effects compare the current values with the ones they
 * last saw, so a rebuild with nothing new starts nothing twice. Server, sync and start-up work
 * goes through the shell hooks, and a hook that is not set is skipped. A count of live workspaces
 * keeps the shared connection up while one workspace replaces another.
 */
#include "ui/shell/IndexPage.h"

#include "core/account/UserInfo.h"
#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/detail/DetailState.h"
#include "core/lists/ListState.h"
#include "core/me/GlobalSetting.h"
#include "core/net/AccountRefreshTrigger.h"
#include "core/net/LoginCheckUtil.h"
#include "core/net/ServerConnectionState.h"
#include "core/schedule/CalendarState.h"
#include "core/shell/ShellHooks.h"
#include "core/sync/SyncState.h"
#include "core/tasks/UndoState.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/account/AvatarView.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/shell/DetailPage.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/IndexSideNav.h"
#include "ui/shell/Navigator.h"
#include "ui/lists/SearchPage.h"
#include "ui/lists/ListMainPage.h"
#include "ui/me/MePage.h"
#include "ui/shell/Responsive.h"
#include "ui/shell/TaskWorkspaceLayout.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/SimpleBottomBar.h"
#include "ui/toolkit/SyncOrConnectionIndicator.h"
#include "ui/toolkit/ToolTipUtil.h"
#include "ui/focus/StatisticsSettingPage.h"
#include "ui/focus/TomatoPage.h"
#include "ui/trob/TrobPage.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
// Full diameter of the undo button. The animation scales towards it, and placeFloating uses it to
// find a centre that does not depend on the current size.
constexpr int kUndoSize = 56;

QWidget *verticalDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.25);"));
    return line;
}

// A page beside the detail of the open item (large windows), in the ratio 6 to 5.
class DetailRow : public QWidget
{
public:
    // The page comes without a parent; adding it to the layout makes it a child of this row, which
    // then deletes it.
    explicit DetailRow(QWidget *page, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_page(page)
        , m_divider(verticalDivider(this))
        , m_detail(new MediumDetailPage(this))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Stretch factors 6 and 5 share what the one-pixel divider leaves: of 1101 pixels the page
        // gets 600 and the detail 500, unless a minimum size prevents it.
        row->addWidget(m_page, 6);
        row->addWidget(m_divider);
        row->addWidget(m_detail, 5);
        auto &c = globalProviderContainer();
        connect(&c.read(currentTodoIndexIdProvider), &NotifierBase::changed, this, [this] { refresh(); });
        connect(&c.read(detailFullScreenModeProvider), &NotifierBase::changed, this, [this] { refresh(); });
        refresh();
    }
    // Below the large size both conditions are false, so the page stands alone whatever is open.
    // On a large window an open item adds the divider and the detail, and full screen then takes
    // away the page and the divider.
    void refresh()
    {
        auto &c = globalProviderContainer();
        const bool large = Responsive::isLarge(this);
        const bool open = large && !c.read(currentTodoIndexIdProvider).value().isEmpty();
        const bool fullScreen = large && c.read(detailFullScreenModeProvider).value();
        m_page->setVisible(!fullScreen);
        m_divider->setVisible(!fullScreen && open);
        m_detail->setVisible(open);
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        // A resize can cross the large-window limit without any provider changing, so the
        // visibility is worked out again here.
        refresh();
    }

private:
    QWidget *m_page;
    QWidget *m_divider;
    QWidget *m_detail;
};

// Used for log lines only. The suspended state has no case of its own and comes out of the default
// as paused.
QString lifecycleName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("AppLifecycleState.resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("AppLifecycleState.hidden");
    default:
        return QStringLiteral("AppLifecycleState.paused");
    }
}
} // namespace

// Pages are created without a parent, so the caller has to place them in a widget that owns them.
// A value outside the enumeration matches no case and gives null.
QWidget *IndexPage::buildMainPage(PageIndex page)
{
    switch (page) {
    case PageIndex::trob:
        return new TrobPage;
    case PageIndex::list:
        return new ListMainPage;
    case PageIndex::schedule:
        return new SchedulePage;
    case PageIndex::focus:
        return new TomatoPage;
    case PageIndex::more: {
        auto *me = new MePage;
        me->setEmbeddedInWorkspace(true);
        return me;
    }
    case PageIndex::data:
        return new StatisticsSettingPage;
    case PageIndex::search:
        return new SearchPage;
    }
    return nullptr;
}

// Counts the workspaces alive at once. Replacing one takes it from 1 to 2 and back to 1, so the
// old page's destructor leaves the refresh trigger and the connection to its successor; only
// reaching 0 tears them down.
int IndexPage::s_liveWorkspaces = 0;

// All widgets and both animations must exist before the first rebuild, because rebuild and its
// effects use them without null checks. The task layout is the exception, since it appears only
// when its builder runs.
IndexPage::IndexPage(QWidget *parent)
    : QWidget(parent)
{
    ++s_liveWorkspaces;
    auto &c = globalProviderContainer();
    // A sync run or the health probe that finds the session ended runs the refresh at once, and
    // the refresh signs out.
    c.read(accountRefreshTriggerProvider).setRefresh(&IndexPage::refreshState);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Side rail.
    m_rail = new QWidget(this);
    m_rail->setObjectName(QStringLiteral("sideRail"));
    m_rail->setAutoFillBackground(true);
    auto *rail = new QVBoxLayout(m_rail);
    rail->setContentsMargins(12, 0, 12, 0);
    rail->setSpacing(0);
    rail->addSpacing(32);
    m_avatar = new QToolButton(m_rail);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(40, 40);
    m_avatar->setIconSize(QSize(24, 24));
    m_avatar->setCursor(Qt::PointingHandCursor);
    AvatarView::showUserAvatarOn(m_avatar);
    // A page of its own on a small window, a dialog over the workspace on a wider one.
    connect(m_avatar, &QToolButton::clicked, this, [this] { PageUtil::openPage(this, QStringLiteral("mepage")); });
    rail->addWidget(m_avatar, 0, Qt::AlignHCenter);
    rail->addSpacing(32);
    // Makes a click handler for one page. The page number is captured by value, so the handler
    // stays valid after the constructor has returned.
    auto go = [this](int page) { return [this, page] { switchPage(page); }; };
    // The entries stand for pages 0, 1, 2, 3, 5 and 6; page 4 is offered by the bottom bar
    // instead. Page 5 needs a signed-in user: otherwise the login dialog is asked for and the page
    // index stays as it is.
    m_nav = new IndexSideNav({ go(0), go(1), go(2), go(3),
                                 [this] {
                                     if (LoginCheckUtil::isLogin()) {
                                         switchPage(5);
                                     } else {
                                         LoginCheckDialog::checkLoginForStats(this);
                                     }
                                 },
                                 go(6) },
        m_rail);
    rail->addWidget(m_nav, 0, Qt::AlignHCenter);
    rail->addStretch(1);
    m_sync = new QToolButton(m_rail);
    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_sync->setAutoRaise(true);
    m_sync->setFixedSize(40, 40);
    m_sync->setIconSize(QSize(24, 24));
    m_sync->setToolTip(QStringLiteral("同步"));
    connect(m_sync, &QToolButton::clicked, this, &IndexPage::pressSyncButton);
    rail->addWidget(m_sync, 0, Qt::AlignHCenter);
    rail->addSpacing(8);
    m_indicator = new SyncOrConnectionIndicator(24, 9, m_rail);
    rail->addWidget(m_indicator, 0, Qt::AlignHCenter);
    rail->addSpacing(32);
    row->addWidget(m_rail);
    m_railDivider = verticalDivider(this);
    row->addWidget(m_railDivider);

    // Page area: the page stack, the undo button over it and, on small windows, the bottom bar.
    m_area = new QWidget(this);
    auto *area = new QVBoxLayout(m_area);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    std::vector<FadeIndexedStack::Builder> builders;
    // A builder's position in the vector is its page index, the same number that switchPage stores
    // and setIndex selects, so the loop must cover every index in use.
    for (int i = 0; i <= 6; ++i) {
        const auto page = static_cast<PageIndex>(i);
        builders.push_back([this, page]() -> QWidget * {
            if (page == PageIndex::list) {
                m_taskLayout = new TaskWorkspaceLayout(
                    new TaskLeftSliderWidget,
                    buildMainPage(PageIndex::list), new MediumDetailPage);
                // Until this builder runs, rebuild finds no task layout and skips its form. The
                // call is queued so that the form is set after the builder has returned, not in
                // the middle of the stack's own work.
                QMetaObject::invokeMethod(this, &IndexPage::rebuild, Qt::QueuedConnection);
                return m_taskLayout;
            }
            QWidget *content = buildMainPage(page);
            // These three pages get the detail pane from the row. The list page has one inside its
            // task layout, and the remaining pages have none.
            if (page == PageIndex::trob || page == PageIndex::schedule || page == PageIndex::search) {
                return new DetailRow(content);
            }
            return content;
        });
    }
    m_pages = new FadeIndexedStack(std::move(builders), 100, m_area);
    area->addWidget(m_pages, 1);
    m_bottomBar = new SimpleBottomBar([this](int page) { switchPage(page); }, m_area);
    area->addWidget(m_bottomBar);
    row->addWidget(m_area, 1);

    // A child of the page area but in no layout, so that it can lie over the pages; placeFloating
    // has to position it whenever its size or surroundings change.
    m_undo = new QToolButton(m_area);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    m_undo->setToolTip(QStringLiteral("撤销"));
    m_undo->setFixedSize(0, 0);
    m_undo->hide();
    connect(m_undo, &QToolButton::clicked, this, [this] {
        // Shrink at once; the revert runs on without being waited for.
        m_lastUndo = false;
        // A running animation turns round at its present size. A stopped one has to be started,
        // and going backward it begins at the full size. With the last value already set to false,
        // the change reported once the undo is over does not start a second shrink.
        m_undoAnimation->setDirection(QAbstractAnimation::Backward);
        if (m_undoAnimation->state() != QAbstractAnimation::Running) {
            m_undoAnimation->start();
        }
        ProviderContainer &c = globalProviderContainer();
        c.read(undoProvider).handleUndo(c);
    });
    m_undoAnimation = new QVariantAnimation(this);
    m_undoAnimation->setDuration(200);
    m_undoAnimation->setStartValue(0.0);
    m_undoAnimation->setEndValue(1.0);
    connect(m_undoAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // Halfway through, 0.5 gives a button of 28 pixels. The size has to be set first, since
        // the styling takes its radius and the placing its offset from the button's width. At 0
        // the button is hidden altogether.
        const int size = qRound(kUndoSize * v.toDouble());
        m_undo->setFixedSize(size, size);
        m_undo->setVisible(size > 0);
        styleUndo();
        placeFloating();
    });

    // One turn takes a second, and the loop count of -1 repeats it until runSyncSpinEffect stops
    // it.
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const ThemeData &t = ThemeController::instance().current();
        const QColor fg = ThemeController::color(t.paint.iconUnselected);
        QPixmap pm = IconUtil::pixmap(QStringLiteral("sync"), fg, 24, devicePixelRatioF());
        QTransform rotate;
        rotate.rotate(v.toDouble());
        QPixmap turned = pm.transformed(rotate, Qt::SmoothTransformation);
        // Rotating enlarges the pixmap to the bounding box of the turned square: 48 pixels become
        // about 68 at 45 degrees. Cutting the middle 48 out again, from an offset of 10, keeps the
        // arrow from shrinking and growing as it turns.
        const QRect centre(
            (turned.width() - pm.width()) / 2, (turned.height() - pm.height()) / 2, pm.width(), pm.height());
        QPixmap cropped = turned.copy(centre);
        // Marks the cropped copy with the screen's ratio, so that 48 pixels at a ratio of 2 are
        // drawn as 24.
        cropped.setDevicePixelRatio(devicePixelRatioF());
        m_sync->setIcon(QIcon(cropped));
    });

    // Everything the frame shows follows these values.
    const auto watch
        = [this](NotifierBase &n) { connect(&n, &NotifierBase::changed, this, &IndexPage::rebuild); };
    // A value that rebuild or one of its effects reads has to be watched here; otherwise the frame
    // keeps showing the old state until something else changes.
    watch(c.read(globalSettingProvider));
    watch(c.read(userInfoProvider));
    watch(c.read(pageIndexProvider));
    watch(c.read(undoProvider));
    watch(c.read(syncProvider));
    watch(c.read(userSyncProvider));
    watch(c.read(serverConnectionProvider));
    watch(c.read(hasUnsyncedChangesProvider));
    watch(c.read(showSliderProvider));
    watch(c.read(currentTodoIndexIdProvider));
    watch(c.read(detailFullScreenModeProvider));
    watch(c.read(scheduleRunningProvider));
    connect(&ThemeController::instance(), &ThemeController::changed, this, &IndexPage::rebuild);
    // The side panel's width moves the list, and the undo button with it.
    connect(&c.read(taskColumnsLayoutProvider), &NotifierBase::changed, this,
        [this] { QMetaObject::invokeMethod(this, &IndexPage::placeFloating, Qt::QueuedConnection); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &IndexPage::runLifecycleEffect);

    // This first run has no earlier values to compare with, so it records the starting state and
    // already begins the server work if a user is signed in.
    rebuild();

    // Start: sample tasks now, the notices right after the first frame.
    initSampleDataIfNeeded();
    // With this page as the context, the queued call is dropped if the page is deleted before the
    // event loop gets to it.
    QMetaObject::invokeMethod(
        this, [this] { checkStart(QPointer<QWidget>(this)); }, Qt::QueuedConnection);
    // The signal reports only later changes, so the state the application is already in has to be
    // handled by hand.
    runLifecycleEffect(QGuiApplication::applicationState());
}

IndexPage::~IndexPage()
{
    // The connection is the application's, not this page's: the workspace built after a sign-in
    // has started it for the new user by the time the one it replaces is deleted.
    if (--s_liveWorkspaces == 0) {
        globalProviderContainer().read(accountRefreshTriggerProvider).setRefresh({});
        if (shellHooks().disposeSocketIO) {
            shellHooks().disposeSocketIO();
        }
    }
}

// Only stores the index. The provider's change brings rebuild, which moves the stack and the
// selection in the rail and the bottom bar together.
void IndexPage::switchPage(int page)
{
    globalProviderContainer().read(pageIndexProvider).savePageIndex(page);
}

// Brings the whole frame in line with the providers and may run at any time after construction.
// The effects come after the visible state, and placeFloating comes last because it depends on the
// chosen page and the button's size.
void IndexPage::rebuild()
{
    auto &c = globalProviderContainer();
    const ThemeData &theme = ThemeController::instance().current();
    const ColorScheme &s = theme.scheme;
    const GlobalSetting settings = c.read(globalSettingProvider).value();
    const int page = c.read(pageIndexProvider).value();
    const bool small = Responsive::isSmall(this);
    const bool fullScreen = c.read(detailFullScreenModeProvider).value();
    const bool itemOpen = !c.read(currentTodoIndexIdProvider).value().isEmpty();

    QPalette railPalette = m_rail->palette();
    railPalette.setColor(QPalette::Window, ThemeController::color(s.surface));
    m_rail->setPalette(railPalette);
    m_rail->setVisible(!small && !fullScreen);
    m_railDivider->setVisible(!small && !fullScreen);

    const QColor other = ThemeController::color(theme.paint.iconUnselected);
    const QColor selected = ThemeController::color(theme.paint.iconSelected);
    m_nav->setState(settings, page, selected, other);

    const UserInfo user = c.read(userInfoProvider).value();
    // An id of -1 stands for nobody signed in, here and in the effects below.
    const bool signedOut = user.userId == -1;
    // The person is the signed-out state alone: signed in, the button is see-through and the
    // user's picture over it (its spinner, its error mark) is all it shows.
    m_avatar->setIcon(signedOut
            ? IconUtil::icon(QStringLiteral("person"), ThemeController::color(theme.paint.icon), 24)
            : QIcon());
    ToolTipUtil::setPlainToolTip(m_avatar, signedOut ? QStringLiteral("未登录") : user.username);
    m_avatar->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; background: %2; }")
            .arg(ThemeController::color(s.outline).name(),
                signedOut ? ThemeController::color(s.surfaceContainerHighest).name()
                          : QStringLiteral("transparent")));
    // The stopped state is 0, so this holds when the arrow is at rest. During a spin the animation
    // draws the icon, and setting it here would make the arrow jump upright at every rebuild.
    if (!m_spin->state()) {
        m_sync->setIcon(IconUtil::icon(QStringLiteral("sync"), other, 24));
    }
    m_indicator->setState(
        false, c.read(serverConnectionProvider).value().status, c.read(hasUnsyncedChangesProvider).value());

    m_bottomBar->setVisible(small);
    if (small) {
        // Each item carries its page index, so leaving out an optional one does not shift the
        // others: with both settings off, the bar holds pages 1, 2 and 4.
        QList<BottomBarItem> items;
        if (settings.openTrob) {
            items << BottomBarItem { QStringLiteral("trob_on"), QStringLiteral("trob_off"), 0 };
        }
        items << BottomBarItem { QStringLiteral("task_on"), QStringLiteral("task_off"), 1 }
              << BottomBarItem { QStringLiteral("calendar_on"), QStringLiteral("calendar_off"), 2 };
        if (settings.openTomato) {
            items << BottomBarItem { QStringLiteral("focus_on"), QStringLiteral("focus_off"), 3 };
        }
        items << BottomBarItem { QStringLiteral("more_on"), QStringLiteral("more_off"), 4 };
        m_bottomBar->setItems(items, page, selected, other, ThemeController::color(s.surface));
    }

    m_pages->setIndex(page);
    // Null until the list page has been built; its builder then queues another rebuild, which gets
    // here. On a window that is neither large nor medium the form stays empty.
    if (m_taskLayout) {
        std::optional<TaskWorkspaceSize> form;
        if (Responsive::isLarge(this)) {
            form = TaskWorkspaceSize::large;
        } else if (Responsive::isMedium(this)) {
            form = TaskWorkspaceSize::medium;
        }
        m_taskLayout->setForm(form, c.read(showSliderProvider).value(),
            form == TaskWorkspaceSize::large && itemOpen, fullScreen);
    }
    styleUndo();
    m_undo->setIcon(IconUtil::icon(QStringLiteral("undo"), ThemeController::color(s.onPrimary), 24));
    m_undo->setIconSize(QSize(24, 24));

    runUndoEffect();
    runPageGuardEffect();
    runUserEffect();
    runSyncSpinEffect();
    placeFloating();
}

// An empty last value differs from both true and false, so the first run always gets past the
// comparison. Later runs act only when undo becomes available or goes away.
void IndexPage::runUndoEffect()
{
    const bool undo = globalProviderContainer().read(undoProvider).value();
    if (m_lastUndo == undo) {
        return;
    }
    // At start the button is simply absent: shrinking it from full size would flash it.
    const bool first = !m_lastUndo.has_value();
    m_lastUndo = undo;
    if (first && !undo) {
        return;
    }
    // Turning a running animation round lets the button continue from its present size when undo
    // comes and goes within the 200 milliseconds.
    m_undoAnimation->setDirection(undo ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (m_undoAnimation->state() != QAbstractAnimation::Running) {
        m_undoAnimation->start();
    }
}

// Pages 3 and 5 are open only while openTomato is on. If the setting goes off while page 3 is
// showing, the index is moved to page 1.
void IndexPage::runPageGuardEffect()
{
    auto &c = globalProviderContainer();
    const bool openTomato = c.read(globalSettingProvider).value().openTomato;
    const int page = c.read(pageIndexProvider).value();
    if (m_lastGuard == std::make_pair(openTomato, page)) {
        return;
    }
    m_lastGuard = std::make_pair(openTomato, page);
    if (!openTomato && (page == 3 || page == 5)) {
        // This can run inside the page index's own change notification, and writing the index here
        // would nest one rebuild in another. The queued step reads both values again, because the
        // setting or the page may have changed before it runs.
        QMetaObject::invokeMethod(
            this,
            [] {
                auto &pages = globalProviderContainer().read(pageIndexProvider);
                const bool tomato = globalProviderContainer().read(globalSettingProvider).value().openTomato;
                if (!tomato && (pages.value() == 3 || pages.value() == 5)) {
                    pages.savePageIndex(1);
                }
            },
            Qt::QueuedConnection);
    }
}

void IndexPage::initSocketIOOnLogin()
{
    if (LoginCheckUtil::isLogin() && shellHooks().initSocketIO) {
        shellHooks().initSocketIO();
    }
}

// Started by runUserEffect without being waited for, so the rebuild goes on while the user is
// still being saved.
QCoro::Task<void> IndexPage::startServerWorkWhenSaved()
{
    // A sign-in publishes the user before it stores the token; a connection made at once would
    // carry the token of before (none) and be refused until a restart.
    UserInfoNotifier &user = globalProviderContainer().read(userInfoProvider);
    co_await user.waitSaved();
    if (user.value().userId == -1) {
        co_return; // signed out again meanwhile
    }
    initSocketIOOnLogin();
    if (shellHooks().scheduleServerConnectionProbe) {
        shellHooks().scheduleServerConnectionProbe();
    }
}

// Works on transitions of the user id, with the unset value at start counting as signed out. Unset
// to 7 or -1 to 7 starts the server work, 7 to -1 takes the connection down, and 7 to 9 is only
// logged.
void IndexPage::runUserEffect()
{
    const qint64 current = globalProviderContainer().read(userInfoProvider).value().userId;
    if (m_previousUserId && *m_previousUserId == current) {
        return;
    }
    const std::optional<qint64> previous = m_previousUserId;
    // Stored before anything is started, so that a rebuild set off by the steps below sees no new
    // change and does not repeat them.
    m_previousUserId = current;
    LogUtil::d(QStringLiteral("useEffect userInfo.userId 监听器触发: previousUserId=")
        + (previous ? QString::number(*previous) : QStringLiteral("null"))
        + QStringLiteral(", currentUserId=") + QString::number(current));
    const bool wasSignedIn = previous && *previous != -1;
    const bool isSignedIn = current != -1;
    const auto &hooks = shellHooks();
    if (isSignedIn && !wasSignedIn) {
        if (previous) {
            LogUtil::d(QStringLiteral("检测到用户登录: ") + QString::number(current));
        }
        startServerWorkWhenSaved();
    } else if (wasSignedIn && !isSignedIn) {
        LogUtil::d(QStringLiteral("检测到用户登出: ") + QString::number(*previous) + QStringLiteral(" -> ")
            + QString::number(current));
        if (hooks.disconnectSocketIO) {
            hooks.disconnectSocketIO();
        }
        if (hooks.resetServerConnection) {
            hooks.resetServerConnection();
        }
    } else if (wasSignedIn && isSignedIn) {
        LogUtil::d(QStringLiteral("server connection user effect stayed logged-in: previousUserId=")
            + QString::number(*previous) + QStringLiteral(", currentUserId=") + QString::number(current));
    }
}

// Only active and suspended lead to work; inactive and hidden are just logged. On activation
// doAllWork runs with or without a user, while the connection probe needs one.
void IndexPage::runLifecycleEffect(Qt::ApplicationState state)
{
    const qint64 userId = globalProviderContainer().read(userInfoProvider).value().userId;
    LogUtil::d(QStringLiteral("appLifecycleState effect: state=") + lifecycleName(state)
        + QStringLiteral(", userId=") + QString::number(userId));
    const auto &hooks = shellHooks();
    if (state == Qt::ApplicationActive) {
        refreshState();
        if (hooks.doAllWork) {
            hooks.doAllWork(false);
        }
        if (userId != -1) {
            if (hooks.scheduleServerConnectionProbe) {
                hooks.scheduleServerConnectionProbe();
            }
        } else {
            LogUtil::d(
                QStringLiteral("server connection skipped on resume: userId=") + QString::number(userId));
        }
    } else if (state == Qt::ApplicationSuspended) {
        if (hooks.stopPeriodicProbe) {
            hooks.stopPeriodicProbe();
        }
    }
}

// The arrow turns while the user's own request is flagged or at least one sync run is counted. The
// remembered pair keeps rebuilds for other reasons from touching the animation.
void IndexPage::runSyncSpinEffect()
{
    auto &c = globalProviderContainer();
    const bool userSync = c.read(userSyncProvider).value();
    const int running = c.read(syncProvider).value();
    if (m_lastSpin == std::make_pair(userSync, running)) {
        return;
    }
    m_lastSpin = std::make_pair(userSync, running);
    if (userSync || running > 0) {
        if (m_spin->state() != QAbstractAnimation::Running) {
            m_spin->start();
        }
    } else if (m_spin->state() == QAbstractAnimation::Running) {
        // Stopping leaves the arrow at its last angle. The upright icon has to be set here because
        // rebuild skipped its own icon step earlier in the same pass, while the animation was
        // still running.
        m_spin->stop();
        m_spin->setCurrentTime(0);
        const QColor other = ThemeController::color(ThemeController::instance().current().paint.iconUnselected);
        m_sync->setIcon(IconUtil::icon(QStringLiteral("sync"), other, 24));
    }
}

// A press does nothing while a run is counted or an earlier press is still flagged, so repeated
// clicks do not pile up work.
void IndexPage::pressSyncButton()
{
    auto &c = globalProviderContainer();
    auto &userSync = c.read(userSyncProvider);
    if (c.read(syncProvider).value() > 0 || userSync.value()) {
        return;
    }
    refreshState();
    if (shellHooks().doAllWork) {
        shellHooks().doAllWork(true);
    }
    // The flag keeps the arrow turning for about a second even when the sync ends at once or never
    // starts. The timer is given the notifier instead of this page and captures only the
    // container, so it needs nothing of the page when it fires.
    userSync.set(true);
    Clock::instance().schedule(1000, &userSync, [&c] {
        auto &flag = c.read(userSyncProvider);
        if (flag.value() && c.read(syncProvider).value() < 1) {
            flag.set(false);
        }
    });
}

// Uses no member of the page, which lets the constructor install it as the refresh trigger without
// an object. Signed out, or without the hook, it ends at once; an empty result means success.
QCoro::Task<void> IndexPage::refreshState()
{
    if (!LoginCheckUtil::isLogin() || !shellHooks().requestRefreshState) {
        co_return;
    }
    const auto failure = co_await shellHooks().requestRefreshState();
    if (!failure) {
        co_return;
    }
    const QString text = QStringLiteral("error code = ") + QString::number(failure->code)
        + QStringLiteral(", massage = ") + failure->message;
    ToastUtil::showError(text);
    LogUtil::d(text);
    // These two codes also sign the user out, after the message has been shown; other failures end
    // with the message and the log line.
    if ((failure->code == 20002 || failure->code == 20003) && shellHooks().logout) {
        co_await shellHooks().logout();
    }
}

// The key is written only after the hook has finished. An exception is logged and leaves the key
// unset, so the next workspace tries again.
QCoro::Task<void> IndexPage::initSampleDataIfNeeded()
{
    static const QString key = QStringLiteral("init_data_created");
    if (SpUtil::getBool(key, false) || !shellHooks().initSampleData) {
        co_return;
    }
    try {
        co_await shellHooks().initSampleData();
        co_await SpUtil::putBool(key, true);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("Failed to initialize sample data: ") + QString::fromUtf8(e.what()));
    }
}

// Runs the start-up notices one after another. A false answer from the first or the second ends
// the chain, while a hook that is not set counts as passed.
QCoro::Task<void> IndexPage::checkStart(QPointer<QWidget> context)
{
    static const QString firstOpen = QStringLiteral("first_open_timestamp");
    // The lookup can also come back empty. Only a definite false writes the timestamp, so an
    // unknown answer never replaces an earlier first opening.
    if (SpUtil::contains(firstOpen) == std::optional<bool>(false)) {
        SpUtil::putInt(firstOpen, Clock::instance().nowMs());
    }
    // A copy, so the functions being awaited stay alive even if the shared hooks are replaced
    // during a wait.
    const auto hooks = shellHooks();
    if (hooks.checkNews && !(co_await hooks.checkNews(context.data()))) {
        co_return;
    }
    // The widget may be deleted while a notice is awaited, so the guarded pointer is tested again
    // before it is handed on.
    if (!context) {
        co_return;
    }
    if (hooks.checkUpdateContent && !(co_await hooks.checkUpdateContent(context.data()))) {
        co_return;
    }
    if (context && hooks.checkUpdate) {
        co_await hooks.checkUpdate(context.data(), false);
    }
}

// Takes the back step only on page 2 and only while showBack is set: it returns to the month view
// and clears the flag, so a second back is no longer taken here. False lets the callers pass the
// event on.
bool IndexPage::handleBack()
{
    auto &c = globalProviderContainer();
    auto &running = c.read(scheduleRunningProvider);
    if (c.read(pageIndexProvider).value() != 2 || !running.value().showBack) {
        return false;
    }
    running.changeCalendarViewAndShowBack(false, MyCalendarView::month);
    return true;
}

void IndexPage::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) && handleBack()) {
        return;
    }
    QWidget::keyPressEvent(event);
}

// The mouse's back button follows the same path as the Back and Escape keys.
void IndexPage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton && handleBack()) {
        return;
    }
    QWidget::mousePressEvent(event);
}

// The radius is in fixed pixels, so it has to be written again whenever the size changes: 28 for
// the full 56, 14 at half size. Rebuild also calls this to pick up a new theme colour.
void IndexPage::styleUndo()
{
    // A circle at every step of the animation.
    const ThemeData &t = ThemeController::instance().current();
    m_undo->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }")
                              .arg(m_undo->width() / 2)
                              .arg(ThemeController::color(t.scheme.primary).name()));
}

// With the pages' left edge at 0 and their bottom at 699, the centre is (60, 655). The full button
// then goes to (32, 627) and one of 28 pixels to (46, 641), both around the same point.
void IndexPage::placeFloating()
{
    // The button scales about its centre, which stays put. The floating row starts at the page
    // area's left edge; on the list page beside the side panel it starts at the list's, since
    // the panel has its own add button at its foot.
    const int size = m_undo->width();
    const int bottom = m_pages->geometry().bottom();
    int left = m_pages->geometry().left();
    if (m_taskLayout && m_pages->index() == static_cast<int>(PageIndex::list) && m_taskLayout->isVisible()) {
        // The list's left edge is given in the task layout's coordinates, while the button is
        // moved in those of the page area, hence the mapping.
        left = m_taskLayout->mapTo(m_area, QPoint(m_taskLayout->listLeft(), 0)).x();
    }
    const QPoint centre(left + 32 + kUndoSize / 2, bottom - 16 - kUndoSize / 2);
    m_undo->move(centre.x() - size / 2, centre.y() - size / 2);
    m_undo->raise();
}

// The small, medium and large forms depend on the size, so a resize has to go through the full
// rebuild; the remembered values keep the effects quiet.
void IndexPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

} // namespace tarnwick
