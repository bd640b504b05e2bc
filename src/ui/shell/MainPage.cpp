/*
 * Shows the first unfinished welcome page or the workspace, and links the window, the tray and the
 * close button setting. Changes of the welcome state run chooseView(), which swaps the widget in
 * the stacked layout; a changed close setting runs applyCloseBehavior(), which tells the window
 * whether to hold back a close. A close held back is decided in onCloseRequested(), which hides
 * the window or ends it, and the tray brings a hidden one back through showAndFocus(). Window and
 * tray may be null, so their uses are guarded.
 */
#include "ui/shell/MainPage.h"

#include "core/base/LogUtil.h"
#include "core/me/WelcomeState.h"
#include "core/shell/WindowManager.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/IndexPage.h"
#include "ui/me/WelcomePage4.h"
#include "ui/me/WelcomePage7.h"
#include "ui/me/WelcomePage8.h"
#include "ui/me/WelcomeWidget.h"
#include "ui/shell/TrayService.h"

#include <QStackedLayout>
#include <QSysInfo>

namespace tarnwick {

MainPage::MainPage(QWidget *parent)
    : MainPage(WindowManager::instance(), TrayService::instance(), parent)
{
}

MainPage::MainPage(WindowManager *window, TrayService *tray, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_tray(tray)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    auto &c = globalProviderContainer();
    connect(&c.read(welcomeStateProvider), &NotifierBase::changed, this, &MainPage::chooseView);
    // The signal tells only of later changes, so the first view is chosen by hand.
    chooseView();

    initTray();
    if (m_window) {
        connect(m_window, &WindowManager::focused, this, [this] {
            LogUtil::d(QStringLiteral("窗口获得焦点"));
            update();
        });
        connect(m_window, &WindowManager::closeRequested, this, &MainPage::onCloseRequested);
    }
    auto &settings = c.read(globalSettingProvider);
    // The window needs the setting at the start too. The value is then kept for the comparison
    // below, as the signal does not say which setting changed.
    applyCloseBehavior(settings.value());
    m_previousSettings = settings.value();
    connect(&settings, &NotifierBase::changed, this, [this, &settings] {
        const GlobalSetting now = settings.value();
        if (!m_previousSettings
            || m_previousSettings->desktopCloseButtonBehavior != now.desktopCloseButtonBehavior) {
            applyCloseBehavior(now);
        }
        m_previousSettings = now;
    });
}

MainPage::~MainPage() = default;

// Pages 5 and 6 are not asked for, and page 8 comes last. With 1 and 2 done and 3 open the result
// is 3, even if 4 is done; with 1, 2, 3, 4 and 7 done it is 8 until that is done too.
std::optional<int> MainPage::welcomePageFor(const WelcomeState &s)
{
    for (int n : { 1, 2, 3, 4, 7 }) {
        if (!s.page(n)) {
            return n;
        }
    }
    if (s.page(8)) {
        return std::nullopt;
    }
    return 8;
}

QWidget *MainPage::currentView() const
{
    return m_stack->currentWidget();
}

void MainPage::chooseView()
{
    const auto page = welcomePageFor(globalProviderContainer().read(welcomeStateProvider).value());
    // An unchanged page keeps its widget. The m_index test is for the first call: with the welcome
    // pages done, page and m_welcomeShown are both empty, yet the workspace still has to be built.
    if (page == m_welcomeShown && (page || m_index)) {
        return;
    }
    if (m_welcome) {
        m_stack->removeWidget(m_welcome);
        // Deleted later, because the state change may come from a click handler of this very
        // widget that is still running.
        m_welcome->deleteLater();
    }
    m_welcomeShown = page;
    if (!page) {
        // The workspace is built on first need and then kept, so showing it again finds the same
        // widget.
        if (!m_index) {
            m_index = new IndexPage(this);
            m_stack->addWidget(m_index);
        }
        m_stack->setCurrentWidget(m_index);
        return;
    }
    const int n = *page;
    QWidget *welcome = nullptr;
    switch (n) {
    case 4:
        welcome = new WelcomePage4(this);
        break;
    case 7:
        welcome = new WelcomePage7(this);
        break;
    case 8:
        welcome = new WelcomePage8(this);
        break;
    // Pages 1, 2 and 3 share one builder.
    default:
        welcome = WelcomeWidget::page(n, this);
        break;
    }
    acceptSingleClicksOnly(welcome);
    m_welcome = welcome;
    m_stack->addWidget(welcome);
    m_stack->setCurrentWidget(welcome);
}

void MainPage::initTray()
{
    LogUtil::d(QStringLiteral("初始化托盘 - 平台: ") + QSysInfo::kernelType());
    if (!m_tray) {
        return;
    }
    IconUtil::initAssets();
    m_tray->setIcon(QIcon(QStringLiteral(":/icons/tray_icon.svg")));
    // The keys come back through menuItemClicked and must match the ones tested there.
    m_tray->setMenu({ { QStringLiteral("show_window"), QStringLiteral("打开Tarnwick") },
        { QString(), QString(), true }, { QStringLiteral("exit_app"), QStringLiteral("退出Tarnwick") } });
    m_tray->setToolTip(QStringLiteral("Tarnwick"));
    connect(m_tray, &TrayService::leftPressed, this, [this] {
        LogUtil::d(QStringLiteral("托盘图标左键按下"));
        showAndFocus();
    });
    connect(m_tray, &TrayService::rightPressed, this, [this] {
        LogUtil::d(QStringLiteral("托盘图标右键按下"));
        m_tray->popUpContextMenu();
    });
    connect(m_tray, &TrayService::menuItemClicked, this, [this](const QString &key) {
        LogUtil::d(QStringLiteral("托盘菜单点击: ") + key);
        if (key == QLatin1String("show_window")) {
            showAndFocus();
        } else if (key == QLatin1String("exit_app") && m_window) {
            // Leaves without looking at the close button setting, unlike onCloseRequested().
            m_window->destroy();
        }
    });
}

void MainPage::showAndFocus()
{
    if (!m_window) {
        return;
    }
    // Restoring covers a minimised window, show() one hidden by onCloseRequested(); focus comes
    // last, when the window is on screen.
    if (m_window->isMinimized()) {
        m_window->restore();
    }
    m_window->show();
    m_window->focus();
}

void MainPage::applyCloseBehavior(const GlobalSetting &settings)
{
    const bool wanted = settings.desktopCloseButtonBehavior == 1;
    LogUtil::d(QStringLiteral("桌面端关闭按钮行为设置：")
        + (settings.desktopCloseButtonBehavior != 0 ? QStringLiteral("最小化到托盘")
                                                    : QStringLiteral("退出应用")));
    // An empty optional equals neither true nor false, so the first call gets past this test;
    // later ones go on only when the value flips.
    if (m_lastPreventClose == wanted) {
        return;
    }
    m_lastPreventClose = wanted;
    if (!m_window) {
        return;
    }
    try {
        m_window->setPreventClose(wanted);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("设置窗口阻止关闭失败: ") + QString::fromUtf8(e.what()));
    }
}

void MainPage::onCloseRequested()
{
    if (!m_window || !m_window->isPreventClose()) {
        return;
    }
    const GlobalSetting settings = globalProviderContainer().read(globalSettingProvider).value();
    if (settings.desktopCloseButtonBehavior != 0) {
        if (m_tray && m_tray->isAvailable()) {
            LogUtil::d(QStringLiteral("关闭按钮：隐藏到托盘"));
            m_window->hide();
            return;
        }
        // Without a tray there is no menu to quit from: a hidden or minimised window would
        // leave the application running where the user cannot end it. Pending writes are
        // flushed on the way out.
        LogUtil::d(QStringLiteral("关闭按钮：系统没有托盘，退出应用"));
    } else {
        LogUtil::d(QStringLiteral("关闭按钮：退出应用"));
    }
    // The hold is lifted first, so it cannot stop a close that destroy() may set off.
    m_window->setPreventClose(false);
    m_window->destroy();
}

} // namespace tarnwick
