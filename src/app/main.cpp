#include "ServiceHooks.h"
#include "core/base/LogUtil.h"
#include "core/base/MemoryPolicy.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/lists/TaskListStream.h"
#include "core/me/GlobalSetting.h"
#include "core/net/TokenStore.h"
#include "core/shell/AppIdentity.h"
#include "core/shell/DesktopWindowStatePersistence.h"
#include "core/shell/InitAppUtil.h"
#include "core/shell/LaunchIntentService.h"
#include "core/shell/PageIndex.h"
#include "core/shell/SingleInstance.h"
#include "ui/shell/DatabaseErrorPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QtWindowManager.h"
#include "ui/shell/RootView.h"
#include "ui/shell/ThemeController.h"
#include "ui/shell/TrayService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace tarnwick;

namespace {
// For the start-up benchmarks: quit right after the first paint that `shows` accepts, saying
// `marker` and the wall-clock time (ms since the epoch) when that frame was done on standard
// output, so that a benchmark can leave the ending of the process out.
class ExitAfterPaint : public QObject
{
public:
    ExitAfterPaint(const char *marker, std::function<bool(QObject *)> shows, QObject *parent)
        : QObject(parent)
        , m_marker(marker)
        , m_shows(std::move(shows))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && m_shows(watched)) {
            m_done = true;
            QMetaObject::invokeMethod(
                this,
                [marker = m_marker] {
                    std::printf("%s %lld\n", marker, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const char *m_marker;
    std::function<bool(QObject *)> m_shows;
    bool m_done = false;
};

// Set when the application is to start again once it has ended (a damaged file was kept aside).
bool g_startAgain = false;

// The viewport of a task list that holds rows.
bool isTaskRowsViewport(QObject *watched)
{
    const auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
    return view && view->viewport() == watched && view->model()
        && view->model()->inherits("tarnwick::TaskListModel") && view->model()->rowCount() > 0;
}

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
    // never asks for.
    if (InitAppUtil::errorReportingConsented()) {
        LogUtil::i(QStringLiteral("error reporting consent stored, but no reporter is configured"));
    }
    RootView::build(window, manager);
}
} // namespace

int main(int argc, char **argv)
{
    // Before any thread exists: long task lists reuse the memory of the last read.
    MemoryPolicy::applyAtStart();
    // 1. The toolkit, and the one argument that matters.
    QApplication app(argc, argv);
    applyApplicationIdentity();
    installServiceHooks();
    // One running application per profile: a later start hands its request to the first one
    // (which comes forward) and ends, before it has read or written anything.
    auto *instance = new SingleInstance(QFileInfo(DBHelper::databasePath()).absolutePath(), &app);
    if (instance->acquire() == SingleInstance::Role::later) {
        const SingleInstance::HandOver message { QCoreApplication::arguments(),
            LaunchIntentService::instance().takeBuffered() };
        if (instance->handOver(message)) {
            return 0;
        }
        LogUtil::e(QStringLiteral("Tarnwick 已在运行，但没有响应这次启动"));
        std::fputs("Tarnwick 已在运行，但没有响应这次启动。\n", stderr);
        return 1;
    }
    // With a tray the close button may hide the window instead of closing it; the application
    // ends only when the window is destroyed (the tray's exit, or a close without a tray).
    QApplication::setQuitOnLastWindowClosed(false);
    const bool autostart = InitAppUtil::hasAutostartArgument(QCoreApplication::arguments());

    // 3. The window (not shown yet) and its manager.
    auto *window = new MainWindow;
    auto *manager = new QtWindowManager(window, &app);
    WindowManager::setInstance(manager);
    auto *tray = new QtTrayService(&app);
    TrayService::setInstance(tray);
    QObject::connect(instance, &SingleInstance::handedOver, manager,
        [manager](const SingleInstance::HandOver &message) { SingleInstance::actOn(message, manager); });

    // 4.–6. Settings, close behaviour and whether to start hidden.
    QCoro::waitFor(SpUtil::init());
    // The sign-in token: from the secret service (or its 0600 file), before anything asks whether
    // someone is signed in.
    QCoro::waitFor(TokenStore::init());
    manager->setPreventClose(SpUtil::getInt(GlobalSetting::kDesktopCloseButtonBehavior, 1) == 1);
    const bool startHidden = InitAppUtil::computeStartHidden(
        autostart, SpUtil::getInt(GlobalSetting::kDesktopAutostartShowMode, 1));

    // 7. The window-state keeper.
    auto *keeper = new DesktopWindowStatePersistence(manager, QSizeF(1280, 800), QSizeF(800, 600), 600, &app);

    // The database before anything reads data: one that cannot be opened is explained on a page
    // of the window, which must then be seen whatever the start mode.
    // On quit, edits typed a moment ago are written before the database lets its worker go
    // (connected first, so it runs before the database's own quit handler).
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
        [] { DetailFieldSaver::instance().waitUntilIdle(5000); });
    const std::optional<DbOpenFailure> dbFailure = QCoro::waitFor(DBHelper::tryOpen());

    // 8. When the window is ready: options, saved bounds, then show (or stay in the tray).
    QMetaObject::invokeMethod(
        &app,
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

    if (qEnvironmentVariableIsSet("TARNWICK_EXIT_AFTER_FIRST_PAINT")) {
        window->installEventFilter(new ExitAfterPaint("first-paint", [](QObject *) { return true; }, &app));
    }
    if (qEnvironmentVariableIsSet("TARNWICK_EXIT_AFTER_FIRST_ROWS")) {
        // The whole application is watched: the list's viewport is made long after this.
        app.installEventFilter(new ExitAfterPaint("first-rows", &isTaskRowsViewport, &app));
    }
    const int code = app.exec();
    SpUtil::flush();
    if (g_startAgain) {
        // The profile's lock goes first, or the new start would hand itself over to this one.
        delete instance;
        QStringList arguments = QCoreApplication::arguments().mid(1);
        arguments.removeAll(QStringLiteral("--autostart"));
        QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    }
    return code;
}
