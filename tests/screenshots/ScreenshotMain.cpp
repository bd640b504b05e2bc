// The screenshot helper: starts the application's window on a fresh, seeded profile in a
// private home (never the user's own) and writes a PNG of every route and of every registered
// picture. Usage: tarnwick_screenshots OUTDIR [NAME-PATTERN]
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"
#include "ServiceHooks.h"

#include "common/TestEnvironment.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/shell/AppIdentity.h"
#include "core/shell/InitAppUtil.h"
#include "core/shell/ThemeInfo.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/QtWindowManager.h"
#include "ui/shell/RootView.h"
#include "ui/shell/RouteTable.h"
#include "ui/shell/TrayService.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/ToastCard.h"
#include "ui/toolkit/ToastPresenter.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cstdio>

using namespace tarnwick;
using namespace tarnwick::shots;

namespace tarnwick::shots {

QWidget *ShotContext::page() const
{
    QWidget *page = navigator ? navigator->currentPage() : nullptr;
    return page ? page : static_cast<QWidget *>(window);
}

QWidget *ShotContext::place(QWidget *widget, const QRect &geometry)
{
    widget->setParent(page());
    widget->setGeometry(geometry);
    widget->show();
    widget->raise();
    placed << widget;
    return widget;
}

} // namespace tarnwick::shots

namespace {
void settle(int ms)
{
    test::processEventsUntil([] { return false; }, ms);
}

// Takes away everything the previous picture opened and returns to the first page.
void reset(ShotContext &c)
{
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    for (auto &cleanup : c.cleanups) {
        cleanup();
    }
    c.cleanups.clear();
    if (ModalHost *host = ModalHost::of(c.window)) {
        const QList<ModalLayer *> layers = host->layers();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            (*it)->dismiss();
        }
    }
    if (ToastPresenter *toasts = ToastPresenter::of(c.window)) {
        for (ToastCard *card : toasts->cards()) {
            delete card;
        }
    }
    for (const QPointer<QWidget> &w : std::as_const(c.placed)) {
        delete w.data();
    }
    c.placed.clear();
    c.navigator->go(QStringLiteral("/"));
}

void setDark(bool dark)
{
    auto &theme = globalProviderContainer().read(themeInfoProvider);
    const int mode = dark ? static_cast<int>(ThemeMode::dark) : static_cast<int>(ThemeMode::light);
    if (theme.value().themeModeInt != mode) {
        QCoro::waitFor(theme.setThemeMode(mode));
    }
}

// The window as drawn, with the pop-up menus (separate top-level windows) painted where they are.
QImage picture(QWidget *window)
{
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != window && top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup) {
            painter.drawPixmap(window->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
        }
    }
    return image;
}

QString fileNameOf(const QString &routeName)
{
    QString name = routeName;
    name.remove(u'/');
    return QStringLiteral("route-") + (name.isEmpty() ? QStringLiteral("root") : name);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: tarnwick_screenshots OUTDIR [NAME-PATTERN]\n", stderr);
        return 2;
    }
    // A private home (settings, database) that goes when the process ends; offscreen unless a
    // platform is chosen (xvfb-run sets none, so pass QT_QPA_PLATFORM=xcb there).
    test::prepareProcessEnvironment();
    QApplication app(argc, argv);
    applyApplicationIdentity();
    installServiceHooks();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const QRegularExpression pattern(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("."));

    QApplication::setQuitOnLastWindowClosed(false);
    auto *window = new MainWindow;
    auto *manager = new QtWindowManager(window, &app);
    WindowManager::setInstance(manager);
    TrayService::setInstance(new QtTrayService(&app));
    QCoro::waitFor(SpUtil::init());
    manager->setPreventClose(false);
    if (const auto failure = QCoro::waitFor(DBHelper::tryOpen())) {
        std::fputs("the database of the screenshot profile did not open\n", stderr);
        return 1;
    }
    QCoro::waitFor(InitAppUtil::appInit());
    QCoro::waitFor(seedProfile());
    // SCREENSHOT_THEME picks another colour theme (0..13), to look at pale and dark seeds.
    bool themeGiven = false;
    const int theme = qEnvironmentVariableIntValue("SCREENSHOT_THEME", &themeGiven);
    if (themeGiven && theme >= 0 && theme < 14) {
        QCoro::waitFor(globalProviderContainer().read(themeInfoProvider).setThemeIndex(theme));
    }

    window->resize(kWide);
    window->show();
    RootView::build(window, manager);
    settle(800);

    ShotContext context { window, Navigator::root() };
    std::vector<Shot> all;
    for (const RouteDef &route : RouteTable::routes()) {
        const QString name = route.name;
        all.push_back(Shot { fileNameOf(name), [name, path = route.path](ShotContext &c) {
                                if (path != QStringLiteral("/")) {
                                    c.navigator->pushNamed(name);
                                }
                            } });
    }
    for (Shot &shot : registeredShots()) {
        all.push_back(std::move(shot));
    }

    int written = 0;
    int failed = 0;
    for (const Shot &shot : all) {
        if (!pattern.match(shot.name).hasMatch()) {
            continue;
        }
        reset(context);
        setDark(shot.dark);
        window->resize(shot.size);
        settle(400);
        shot.open(context);
        // Entrances, route transitions and cross-fades last at most about half a second.
        settle(900);
        const QString file = out.filePath(shot.name + QStringLiteral(".png"));
        if (picture(window).save(file)) {
            ++written;
            std::printf("%s\n", qPrintable(file));
        } else {
            ++failed;
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        }
        std::fflush(stdout);
    }
    reset(context);
    std::printf("%d pictures written to %s\n", written, qPrintable(out.absolutePath()));
    SpUtil::flush();
    return failed == 0 ? 0 : 1;
}
