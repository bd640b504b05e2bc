#include "ApplicationStart.h"

#include "ServiceHooks.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/lists/TaskListStream.h"
#include "core/me/GlobalSetting.h"
#include "core/net/TokenStore.h"
#include "core/shell/AppIdentity.h"
#include "core/shell/DesktopWindowStatePersistence.h"
#include "core/shell/InitAppUtil.h"
#include "core/shell/PageIndex.h"
#include "core/shell/SingleInstance.h"
#include "ui/shell/DatabaseErrorPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QtWindowManager.h"
#include "ui/shell/RootView.h"
#include "ui/shell/ThemeController.h"
#include "ui/shell/TrayService.h"

#include <QApplication>
#include <QCoro/QCoroTask>

namespace tarnwick {

namespace {

// Set when the application is to start again once it has ended (a damaged file was kept aside).
bool g_startAgain = false;
// 9.–12. and the root view: everything that reads data, once the database is open.
QCoro::Task<void> startWithData(MainWindow *window, WindowManager *manager)
{
    // With the lists as the first page, their rows (the longest read of a start) are asked for
    // first, before the start-up chores queue their own reads and before the window is built.
    ProviderContainer &c = globalProviderContainer();
    if (c.read(pageIndexProvider).value() == static_cast<int>(PageIndex::list)) {
        c.read(taskListStreamProvider);
    }
    // 9. Application-level initialisation.
    co_await InitAppUtil::appInit();
    // 10. Launch-at-login registration in its current form, once.
    co_await InitAppUtil::migrateLaunchAtLogin();
    // 11.–12. Error reports leave the process only with the stored consent, which the desktop
    // never asks for; with it, the application's event delivery is the reporter's guard.
    if (!ErrorReporter::installed()) {
        InitAppUtil::installErrorReporting(ErrorReportOptions::forThisBuild(), qApp);
    }
    RootView::build(window, manager);
}
} // namespace

void ApplicationStart::prepare()
{
    applyApplicationIdentity();
    installServiceHooks();
}

ApplicationStart::Started ApplicationStart::start(bool autostart, SingleInstance *instance)
{
    // With a tray the close button may hide the window instead of closing it; the application
    // ends only when the window is destroyed (the tray's exit, or a close without a tray).
    QApplication::setQuitOnLastWindowClosed(false);

    // 3. The window (not shown yet) and its manager.
    auto *window = new MainWindow;
    auto *manager = new QtWindowManager(window, qApp);
    WindowManager::setInstance(manager);
    auto *tray = new QtTrayService(qApp);
    TrayService::setInstance(tray);
    if (instance) {
        QObject::connect(instance, &SingleInstance::handedOver, manager,
            [manager](const SingleInstance::HandOver &message) { SingleInstance::actOn(message, manager); });
    }

    // 4.–6. Settings, close behaviour and whether to start hidden.
    QCoro::waitFor(SpUtil::init());
    // The sign-in token: from the secret service (or its 0600 file), before anything asks whether
    // someone is signed in.
    QCoro::waitFor(TokenStore::init());
    manager->setPreventClose(SpUtil::getInt(GlobalSetting::kDesktopCloseButtonBehavior, 1) == 1);
    const bool startHidden = InitAppUtil::computeStartHidden(
        autostart, SpUtil::getInt(GlobalSetting::kDesktopAutostartShowMode, 1));

    // 7. The window-state keeper.
    auto *keeper = new DesktopWindowStatePersistence(manager, QSizeF(1280, 800), QSizeF(800, 600), 600, qApp);

    // The database before anything reads data: one that cannot be opened is explained on a page
    // of the window, which must then be seen whatever the start mode.
    // On quit, edits typed a moment ago are written before the database lets its worker go
    // (connected first, so it runs before the database's own quit handler).
    QObject::connect(
        qApp, &QCoreApplication::aboutToQuit, qApp, [] { DetailFieldSaver::instance().waitUntilIdle(5000); });
    const std::optional<DbOpenFailure> dbFailure = QCoro::waitFor(DBHelper::tryOpen());

    // 8. When the window is ready: options, saved bounds, then show (or stay in the tray).
    QMetaObject::invokeMethod(
        qApp,
        [window, manager, keeper, tray, startHidden = startHidden && !dbFailure] {
            if (window->isMaximized()) {
                manager->unmaximize();
            }
            if (window->isMinimized()) {
                manager->restore();
            }
            try {
                keeper->applyDefaultGeometry();
                keeper->restoreOnStartup();
            } catch (const std::exception &e) {
                LogUtil::e(QStringLiteral("桌面窗口状态恢复失败: ") + QString::fromUtf8(e.what()));
                return;
            }
            keeper->startListening();
            switch (InitAppUtil::startWindow(startHidden, tray->isAvailable())) {
            case InitAppUtil::StartWindow::shown:
                manager->show();
                manager->focus();
                break;
            case InitAppUtil::StartWindow::hidden:
                break;
            case InitAppUtil::StartWindow::minimised:
                LogUtil::i(QStringLiteral("系统没有托盘，开机启动时最小化窗口"));
                window->showMinimized();
                break;
            }
        },
        Qt::QueuedConnection);

    // A file found damaged while the application runs (inside a table, where the opening does
    // not look) shows the same page in place of the workspace; keeping the file aside ends this
    // process and starts the application again on an empty database.
    DBHelper::setDamageListener([window, manager](const DbOpenFailure &failure) {
        // The page must be seen, even by a window hidden in the tray, and closing it quits.
        manager->setPreventClose(false);
        manager->show();
        manager->focus();
        DatabaseErrorPage::showInstead(window, manager,
            new DatabaseErrorPage(
                failure,
                [] {
                    g_startAgain = true;
                    QCoreApplication::exit(0);
                },
                [] { QCoreApplication::exit(1); }, DatabaseErrorPage::Moment::whileRunning));
    });
    if (!dbFailure) {
        QCoro::waitFor(startWithData(window, manager));
    } else {
        // Nothing runs as if data were there: the page stands in for the workspace until the
        // user has kept the damaged file aside or fixed the folder, or quits. With no tray menu
        // built yet, the close button closes.
        ThemeController::instance().attach();
        manager->setPreventClose(false);
        window->setContent(new DatabaseErrorPage(
                               *dbFailure, [window, manager] { startWithData(window, manager); },
                               [] { QCoreApplication::exit(1); }),
            manager);
    }
    return Started { window, manager, !dbFailure };
}

bool ApplicationStart::startAgainRequested()
{
    return g_startAgain;
}

} // namespace tarnwick
