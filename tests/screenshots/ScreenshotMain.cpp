// The screenshot helper: starts the application's window on a fresh, seeded profile in a
// private home (never the user's own) and writes a PNG of every route and of every registered
// picture. Usage: tarnwick_screenshots OUTDIR [NAME-PATTERN] | --check [NAME-PATTERN]
//
// Each picture must show what the registry names: the run fails (and says which and why) when a
// picture shows another screen on top, when its content never came, or when two pictures of
// different names come out the same, pixel for pixel, and when a picture comes out otherwise
// when the pictures are taken again in the opposite order. With --check the pictures are taken
// and checked but not written.
#include "FastAnimations.h"
#include "PictureDifference.h"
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
#include "ui/focus/ImmersiveFocusPage.h"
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

#include <algorithm>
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
    // Qt's FreeType glyph cache lets large text (drawn as outlines) depend on the sizes of that
    // font drawn before it; without the cache the same text comes out the same every time.
    qputenv("QT_NO_FT_CACHE", "1");
    QApplication app(argc, argv);
    speedUpAnimations(8);
    // A caret that blinks would be pictured shown or hidden by chance, and the immersive time at
    // a random place.
    QApplication::setCursorFlashTime(0);
    ImmersiveFocusPage::fixPlacement(kImmersivePlacement);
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
    holdNowStill();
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
    std::vector<Shot> chosen;
    for (Shot &shot : allShots()) {
        if (pattern.match(shot.name).hasMatch()) {
            chosen.push_back(std::move(shot));
        }
    }
    // The light pictures first, then the dark ones. A change of mode restyles every widget of
    // the window, and changing it for nearly every picture took half the check's time. Each
    // picture is still taken after two different ones, and the pictures either side of the one
    // change take it in both directions.
    std::stable_partition(chosen.begin(), chosen.end(), [](const Shot &shot) { return !shot.dark; });
    QStringList problems;
    // One picture, taken after whatever the one before it left behind.
    const auto take = [&](const Shot &shot, const QString &pass) {
        resetShot(context);
        setDarkMode(shot.dark);
        // The window's smallest size follows what it shows now, not the screen taken before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (window->size() != shot.size) {
            window->resize(shot.size);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        shot.screen.open(context);
        QString problem = waitUntilShown(context, shot.screen);
        if (problem.isEmpty() && window->size() != shot.size) {
            window->resize(shot.size);
            problem = waitUntilShown(context, shot.screen);
        }
        if (problem.isEmpty() && window->size() != shot.size) {
            problem = QStringLiteral("the window cannot be made %1x%2: it stays %3x%4")
                          .arg(shot.size.width())
                          .arg(shot.size.height())
                          .arg(window->width())
                          .arg(window->height());
        }
        if (!problem.isEmpty()) {
            problems << shot.name + pass + QStringLiteral(": ") + problem;
        }
        return windowPicture(window);
    };
    int taken = 0;
    QHash<QByteArray, QString> seen;
    QHash<QString, QByteArray> prints;
    // The first drawing of each picture, to say where the second one differs.
    QHash<QString, QByteArray> firstDrawings;
    QElapsedTimer clock;
    clock.start();
    for (const Shot &shot : chosen) {
        const QImage image = take(shot, QString());
        const QByteArray print = fingerprint(image);
        prints.insert(shot.name, print);
        firstDrawings.insert(shot.name, packPicture(image));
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
    // A picture shows its screen whatever was shown before it, as the window shows it to a user
    // who comes from anywhere: they are all taken again in the opposite order (and not written
    // again), and each must come out the same.
    for (std::size_t i = chosen.size(); i-- > 0;) {
        const Shot &shot = chosen[i];
        const QImage image = take(shot, QStringLiteral(" (backwards)"));
        if (fingerprint(image) != prints.value(shot.name)) {
            const QString first = QStringLiteral("the first page");
            problems << QStringLiteral("%1: other pixels drawn after %2 than after %3: %4")
                            .arg(shot.name, i + 1 < chosen.size() ? chosen[i + 1].name : first,
                                i > 0 ? chosen[i - 1].name : first,
                                describeDifference(window, unpackPicture(firstDrawings.value(shot.name)), image));
            // Beside the first, to compare.
            if (!checkOnly) {
                image.save(out.filePath(shot.name + QStringLiteral(".backwards.png")));
            }
        }
    }
    resetShot(context);
    std::printf("%d pictures %s in %.1f s (in two orders)\n", taken,
        checkOnly ? "checked" : qPrintable(QStringLiteral("written to ") + out.absolutePath()),
        clock.elapsed() / 1000.0);
    for (const QString &p : std::as_const(problems)) {
        std::fprintf(stderr, "NOT AS NAMED %s\n", qPrintable(p));
    }
    SpUtil::flush();
    return problems.isEmpty() ? 0 : 1;
}
