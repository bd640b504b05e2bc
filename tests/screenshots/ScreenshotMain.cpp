// The screenshot helper: starts the application's window on a fresh, seeded profile in a
// private home (never the user's own) and writes a PNG of every route and of every registered
// picture. Usage: tarnwick_screenshots OUTDIR [NAME-PATTERN] | --check [NAME-PATTERN]
//
// Each picture must show what the registry names: the run fails (and says which and why) when a
// picture shows another screen on top, when its content never came, or when two pictures of
// different names come out the same, pixel for pixel. With --check the pictures are taken and
// checked but not written.
#include "FastAnimations.h"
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
#include "ui/shell/TrayService.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>

using namespace tarnwick;
using namespace tarnwick::shots;

namespace {
QByteArray fingerprint(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(rgb.width()) + 'x' + QByteArray::number(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 4));
    }
    return hash.result();
}
} // namespace

int main(int argc, char **argv)
{
    bool checkOnly = false;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            checkOnly = true;
        } else {
            args << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (args.isEmpty() && !checkOnly) {
        std::fputs("usage: tarnwick_screenshots OUTDIR [NAME-PATTERN] | --check [NAME-PATTERN]\n", stderr);
        return 2;
    }
    // A private home (settings, database) that goes when the process ends; offscreen unless a
    // platform is chosen (xvfb-run sets none, so pass QT_QPA_PLATFORM=xcb there).
    test::prepareProcessEnvironment();
    QApplication app(argc, argv);
    speedUpAnimations(8);
    applyApplicationIdentity();
    installServiceHooks();
    // Checking writes nothing: the one argument is then the pattern.
    if (checkOnly) {
        args.prepend(QString());
    }
    const QDir out(args.value(0, QStringLiteral(".")));
    if (!checkOnly && !out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const QRegularExpression pattern(args.value(1, QStringLiteral(".")));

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
    serveSamplePictures();
    // SCREENSHOT_THEME picks another colour theme (0..13), to look at pale and dark seeds.
    bool themeGiven = false;
    const int theme = qEnvironmentVariableIntValue("SCREENSHOT_THEME", &themeGiven);
    if (themeGiven && theme >= 0 && theme < 14) {
        QCoro::waitFor(globalProviderContainer().read(themeInfoProvider).setThemeIndex(theme));
    }

    window->resize(kWide);
    window->show();
    RootView::build(window, manager);

    ShotContext context { window, Navigator::root() };
    int taken = 0;
    QStringList problems;
    QHash<QByteArray, QString> seen;
    QElapsedTimer clock;
    clock.start();
    for (const Shot &shot : allShots()) {
        if (!pattern.match(shot.name).hasMatch()) {
            continue;
        }
        resetShot(context);
        setDarkMode(shot.dark);
        if (window->size() != shot.size) {
            window->resize(shot.size);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        shot.screen.open(context);
        const QString problem = waitUntilShown(context, shot.screen);
        if (!problem.isEmpty()) {
            problems << shot.name + QStringLiteral(": ") + problem;
        }
        const QImage image = windowPicture(window);
        const QByteArray print = fingerprint(image);
        if (const QString twin = seen.value(print); !twin.isEmpty()) {
            problems << shot.name + QStringLiteral(": the same pixels as ") + twin;
        } else {
            seen.insert(print, shot.name);
        }
        ++taken;
        if (checkOnly) {
            continue;
        }
        const QString file = out.filePath(shot.name + QStringLiteral(".png"));
        if (image.save(file)) {
            std::printf("%s\n", qPrintable(file));
        } else {
            problems << shot.name + QStringLiteral(": could not write ") + file;
        }
        std::fflush(stdout);
    }
    resetShot(context);
    std::printf("%d pictures %s in %.1f s\n", taken,
        checkOnly ? "checked" : qPrintable(QStringLiteral("written to ") + out.absolutePath()),
        clock.elapsed() / 1000.0);
    for (const QString &p : std::as_const(problems)) {
        std::fprintf(stderr, "NOT AS NAMED %s\n", qPrintable(p));
    }
    SpUtil::flush();
    return problems.isEmpty() ? 0 : 1;
}
