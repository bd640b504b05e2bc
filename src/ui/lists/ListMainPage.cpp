/*
 * Builds the list pane and keeps it in step with shared providers. The tab switch's callback and,
 * outside small windows, the side-panel button write to a provider, and that provider's changed
 * signal updates the widgets, so a change made elsewhere takes the same path. The refresh methods
 * recompute their widgets from current state. Window size arrives through resizeEvent instead,
 * which runs refreshWindowClass and, through it, the refreshes of the side-panel button and the
 * banner. TaskPage follows the task display mode in the same way, replacing its child view when
 * the mode changes.
 */
#include "ui/lists/ListMainPage.h"

#include "core/account/UserInfo.h"
#include "core/lists/ListState.h"
#include "core/net/ServerConnectionNotifier.h"
#include "core/sync/SyncState.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/ListBarButton.h"
#include "ui/lists/MemoPage.h"
#include "ui/lists/NotePage.h"
#include "ui/lists/TaskFourQuadrantsWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/SimpleToggleSwitch.h"
#include "ui/toolkit/SyncOrConnectionIndicator.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/WindowMoveArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick {

TaskPage::TaskPage(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&globalProviderContainer().read(taskShowModeProvider), &NotifierBase::changed, this, &TaskPage::refresh);
    // Builds the first view: m_content is still null here, so the check for an unchanged mode
    // cannot return early.
    refresh();
}

// Null while the quadrants are shown, because the cast fails on the other type. Callers should ask
// again rather than keep the pointer, since a mode change deletes the widget.
TaskListWidget *TaskPage::listWidget() const
{
    return qobject_cast<TaskListWidget *>(m_content.data());
}

TaskFourQuadrantsWidget *TaskPage::quadrantsWidget() const
{
    return qobject_cast<TaskFourQuadrantsWidget *>(m_content.data());
}

// Any mode other than 0 means the quadrants. The check keeps the present view, with its state,
// when a change stays on the same side: from 1 to 2 nothing is rebuilt, from 1 to 0 the quadrants
// are deleted and a new list is made.
void TaskPage::refresh()
{
    const bool quadrants = globalProviderContainer().read(taskShowModeProvider).value() != 0;
    if (m_content && quadrants == m_quadrants) {
        return;
    }
    m_quadrants = quadrants;
    // Deleting null on the first call does nothing. Later the deleted widget drops out of the
    // layout by itself and the QPointer becomes null, so the new view is again the layout's single
    // entry.
    delete m_content;
    m_content = quadrants ? static_cast<QWidget *>(new TaskFourQuadrantsWidget(this)) : new TaskListWidget(this);
    m_layout->addWidget(m_content);
}

ListMainPage::ListMainPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ListMainPage"));
    auto &c = globalProviderContainer();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar.
    m_bar = new QWidget(this);
    moveWindowFromBar(m_bar);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(0);
    m_leading = new QWidget(m_bar);
    auto *leading = new QHBoxLayout(m_leading);
    leading->setContentsMargins(0, 0, 0, 0);
    leading->setSpacing(0);
    m_slider = listBarButton(QStringLiteral("category_list"), QStringLiteral("侧边栏"), m_leading);
    // On a small window the side panel is a page pushed on the root navigator, if there is one,
    // and the show flag stays untouched. Otherwise the click flips the flag, and refreshSlider
    // follows through the provider's signal.
    connect(m_slider, &QToolButton::clicked, this, [this] {
        auto &c = globalProviderContainer();
        if (Responsive::isSmall(this)) {
            if (Navigator *nav = Navigator::root()) {
                nav->pushNamed(QStringLiteral("/TaskLeftSliderWidget"));
            }
            return;
        }
        ShowSliderPageNotifier &show = c.read(showSliderProvider);
        show.setShow(!show.value());
    });
    leading->addWidget(m_slider);
    m_indicator = new SyncOrConnectionIndicator(24, 9);
    m_indicatorBox = new MyAnimatedVisibility(m_indicator, false, 300, m_leading);
    m_indicatorBox->setObjectName(QStringLiteral("syncIndicatorVisibility"));
    leading->addWidget(m_indicatorBox, 0, Qt::AlignVCenter);
    leading->addStretch(1);
    bar->addWidget(m_leading);
    bar->addStretch(1);
    // Label positions are the tab indices stored in the provider: 0 待办, 1 小记, 2 笔记. The callback
    // only stores the index; the page changes in the provider's changed handler below.
    m_tabs = new SimpleToggleSwitch(static_cast<int>(c.read(listTabIndexProvider).value()),
        { QStringLiteral("待办"), QStringLiteral("小记"), QStringLiteral("笔记") },
        [](int index) { globalProviderContainer().read(listTabIndexProvider).setTabIndex(index); }, 48, 60, m_bar);
    bar->addWidget(m_tabs);
    bar->addStretch(1);
    QToolButton *add = listBarButton(QStringLiteral("add"), QStringLiteral("添加"), m_bar);
    add->setObjectName(QStringLiteral("listAdd"));
    connect(add, &QToolButton::clicked, this, &ListMainPage::openEntry);
    bar->addWidget(add);
    m_search = listBarButton(QStringLiteral("search_off"), QStringLiteral("搜索"), m_bar);
    connect(m_search, &QToolButton::clicked, this, [this] { PageUtil::openPage(this, QStringLiteral("searchpage")); });
    bar->addWidget(m_search);
    QToolButton *settings = listBarButton(QStringLiteral("settings"), QStringLiteral("设置"), m_bar);
    connect(settings, &QToolButton::clicked, this,
        [this] { PageUtil::openPage(this, QStringLiteral("todosettingpage")); });
    bar->addWidget(settings);
    bar->addWidget(new CenterPageWindowButtons(m_bar));
    column->addWidget(m_bar);

    // Sign-in banner for guests.
    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("guestBanner"));
    // Needed for the palette's Window colour, set in the theme callback below, to be painted as
    // this child widget's background.
    m_banner->setAutoFillBackground(true);
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(12, 6, 12, 6);
    auto *warnIcon = new QLabel(m_banner);
    auto *warnText = new QLabel(QStringLiteral("未登录状态，数据仅保存在本地，有丢失风险。建议登录保障数据安全。"), m_banner);
    warnText->setTextFormat(Qt::PlainText);
    warnText->setWordWrap(true);
    auto *login = new QPushButton(QStringLiteral("立即登录"), m_banner);
    login->setCursor(Qt::PointingHandCursor);
    connect(login, &QPushButton::clicked, this, [] {
        if (Navigator *nav = Navigator::root()) {
            nav->pushNamed(QStringLiteral("loginpage"));
        }
    });
    banner->addWidget(warnIcon);
    banner->addWidget(warnText, 1);
    banner->addWidget(login);
    // Everything takes the theme's warning colour: the background at alpha 0.1, the icon, text and
    // button border as the theme gives it. The icon is a pixmap, so it has to be rendered again
    // for each theme instead of following the palette.
    ToolkitTheme::follow(m_banner, [this, warnIcon, warnText, login] {
        const QColor warning = QColor::fromRgba(ToolkitTheme::data().toastColors.warning);
        QPalette pal = m_banner->palette();
        QColor fill = warning;
        fill.setAlphaF(0.1);
        pal.setColor(QPalette::Window, fill);
        m_banner->setPalette(pal);
        warnIcon->setPixmap(IconUtil::pixmap(QStringLiteral("warning"), warning, 16, devicePixelRatioF()));
        QFont f = warnText->font();
        f.setPixelSize(13);
        warnText->setFont(f);
        ToolkitTheme::setTextColor(warnText, warning);
        // The single arg call fills both %1 places, and name() yields the #rrggbb form, which a
        // style sheet accepts.
        login->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; padding: 2px 12px;"
                                            " color: %1; background: transparent; }")
                .arg(warning.name()));
    });
    column->addWidget(m_banner);

    // Entry n is the page of tab n, so a new tab needs its label and its factory at the same
    // position.
    m_pages = new FadeIndexedStack(
        { [] { return static_cast<QWidget *>(new TaskPage); },
            [] { return static_cast<QWidget *>(new MemoPage); },
            [] { return static_cast<QWidget *>(new NotePage); } },
        300, this);
    column->addWidget(m_pages, 1);
    m_pages->setIndex(static_cast<int>(c.read(listTabIndexProvider).value()));

    // Switch and pages are both set from the provider, so they agree even when something other
    // than the switch changes the tab.
    connect(&c.read(listTabIndexProvider), &NotifierBase::changed, this, [this] {
        const int tab = static_cast<int>(globalProviderContainer().read(listTabIndexProvider).value());
        m_tabs->setSelected(tab);
        m_pages->setIndex(tab);
    });
    connect(&c.read(userInfoProvider), &NotifierBase::changed, this, &ListMainPage::refreshBanner);
    connect(&c.read(showSliderProvider), &NotifierBase::changed, this, &ListMainPage::refreshSlider);
    for (const NotifierBase *n : std::initializer_list<const NotifierBase *> {
             &c.read(syncProvider), &c.read(hasUnsyncedChangesProvider), &c.read(serverConnectionProvider) }) {
        connect(n, &NotifierBase::changed, this, &ListMainPage::refreshIndicator);
    }
    // These run last because they touch widgets from the whole constructor: the indicator, the
    // search button, the side-panel button and the banner. refreshWindowClass calls refreshSlider
    // and refreshBanner itself, which gives those their first state too.
    refreshIndicator();
    refreshWindowClass();
}

void ListMainPage::openEntry()
{
    MyInputWidget::openForNewEntry(this);
}

// A userId of -1 marks a guest. The result also depends on the window, so this runs on resizes as
// well as on a change of user.
void ListMainPage::refreshBanner()
{
    const bool guest = globalProviderContainer().read(userInfoProvider).value().userId == -1;
    m_banner->setVisible(guest && !Responsive::isOutsideScreen(this));
}

// On a small window the button opens a page, so icon and tip ignore the show flag. Elsewhere the
// tip names what the next click does: with the panel shown it offers to hide it.
void ListMainPage::refreshSlider()
{
    if (Responsive::isSmall(this)) {
        setListBarButtonIcon(m_slider, QStringLiteral("category_list"));
        m_slider->setToolTip(QStringLiteral("侧边栏"));
        return;
    }
    const bool shown = globalProviderContainer().read(showSliderProvider).value();
    setListBarButtonIcon(m_slider, shown ? QStringLiteral("category") : QStringLiteral("category_list"));
    m_slider->setToolTip(shown ? QStringLiteral("隐藏侧边栏") : QStringLiteral("显示侧边栏"));
}

// The indicator takes its three inputs in one call, so a change in any of the providers reads all
// of them again. A sync value of 1 or more counts as syncing, 0 does not.
void ListMainPage::refreshIndicator()
{
    auto &c = globalProviderContainer();
    m_indicator->setState(c.read(syncProvider).value() > 0, c.read(serverConnectionProvider).value().status,
        c.read(hasUnsyncedChangesProvider).value());
}

void ListMainPage::refreshWindowClass()
{
    const bool small = Responsive::isSmall(this);
    m_leading->setFixedWidth(small ? 88 : 56);
    // The call that first finds the window visible still places the indicator without a fade, and
    // only calls after it animate. For example, a pane built hidden as small and then shown wide
    // drops the indicator at once; shrinking it to small later fades it in.
    if (m_windowClassKnown) {
        m_indicatorBox->setShown(small);
    } else {
        // Until the window is on screen its class may still change: it is placed, not faded.
        m_windowClassKnown = window()->isVisible();
        m_indicatorBox->setShown(small, false);
    }
    m_search->setVisible(small && !Responsive::isOutsideScreen(this));
    refreshSlider();
    refreshBanner();
}

// The base class handles the event first. A resize within the same window class comes through here
// too, so refreshWindowClass must stay harmless when repeated.
void ListMainPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshWindowClass();
}

} // namespace tarnwick
