// The screenshot helper: starts the application's window on a fresh, seeded profile in a
// private home (never the user's own) and writes a PNG of every route and of every registered
// picture.
// Usage: tarnwick_screenshots OUTDIR [NAME-PATTERN] | --check [NAME-PATTERN]
//        | --forward FILE [NAME-PATTERN] | --backward FILE [NAME-PATTERN] | --compare FORWARD BACKWARD
//
// Each picture must show what the registry names: the run fails (and says which and why) when a
// picture shows another screen on top, when its content never came, or when two pictures of
// different names come out the same, pixel for pixel, and when a picture comes out otherwise
// when the pictures are taken again in the opposite order. With --check the pictures are taken
// and checked but not written.
//
// The two orders can also be taken by two processes side by side: --forward takes the pictures
// in the registry's order (and checks that no two come out the same), --backward in the opposite
// order, each checks what its pictures show and keeps their drawings in FILE, and --compare says
// which picture came out otherwise in the two files.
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
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <optional>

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

// The pictures of one order as taken: their names in the registry's order, each one's
// fingerprint, and its drawing packed, to say where another drawing of it differs.
struct Drawings
{
    QStringList names;
    QHash<QString, QByteArray> prints;
    QHash<QString, QByteArray> packed;
};

// Marks a file of drawings (and the layout of what follows), so that another file is never read
// as one.
constexpr quint32 kDrawingsMagic = 0x54575344; // "TWSD", version 1

bool writeDrawings(const QString &path, const Drawings &d)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << kDrawingsMagic << d.names << d.prints << d.packed;
    return out.status() == QDataStream::Ok && file.commit();
}

std::optional<Drawings> readDrawings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    Drawings d;
    in >> magic;
    if (magic != kDrawingsMagic) {
        return std::nullopt;
    }
    in >> d.names >> d.prints >> d.packed;
    if (in.status() != QDataStream::Ok) {
        return std::nullopt;
    }
    return d;
}

// A picture that came out otherwise in the opposite order: the neighbours it was taken after.
struct OtherDrawing
{
    QString name;
    QString afterForward;
    QString afterBackward;
};

// The pictures of `forward` (in its order) whose drawing in `backward` differs; a picture taken
// in only one order is a problem of its own.
std::vector<OtherDrawing> otherDrawings(
    const Drawings &forward, const Drawings &backward, QStringList &problems)
{
    std::vector<OtherDrawing> other;
    const QString first = QStringLiteral("the first page");
    const qsizetype n = forward.names.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString &name = forward.names[i];
        if (!backward.prints.contains(name)) {
            problems << name + QStringLiteral(": not taken in the opposite order");
        } else if (backward.prints.value(name) != forward.prints.value(name)) {
            other.push_back(
                { name, i > 0 ? forward.names[i - 1] : first, i + 1 < n ? forward.names[i + 1] : first });
        }
    }
    for (const QString &name : backward.names) {
        if (!forward.prints.contains(name)) {
            problems << name + QStringLiteral(": taken only in the opposite order");
        }
    }
    return other;
}

// The application's window on the seeded profile, sized as each picture asks.
class PictureWindow
{
public:
    // Opens the window; false (having said why) when the profile cannot be opened.
    bool open(QApplication &app)
    {
        window_ = new MainWindow;
        auto *manager = new QtWindowManager(window_, &app);
        WindowManager::setInstance(manager);
        TrayService::setInstance(new QtTrayService(&app));
        QCoro::waitFor(SpUtil::init());
        manager->setPreventClose(false);
        if (const auto failure = QCoro::waitFor(DBHelper::tryOpen())) {
            std::fputs("the database of the screenshot profile did not open\n", stderr);
            return false;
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

        window_->resize(kWide);
        window_->show();
        RootView::build(window_, manager);
        context_ = ShotContext { window_, Navigator::root() };
        return true;
    }

    MainWindow *window() const { return window_; }

    // One picture, taken after whatever the one before it left behind; what kept it from
    // showing its screen goes into `problems`, named with `pass`.
    QImage take(const Shot &shot, const QString &pass, QStringList &problems)
    {
        resetShot(context_);
        setDarkMode(shot.dark);
        // The window's smallest size follows what it shows now, not the screen taken before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (window_->size() != shot.size) {
            window_->resize(shot.size);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        shot.screen.open(context_);
        QString problem = waitUntilShown(context_, shot.screen);
        if (problem.isEmpty() && window_->size() != shot.size) {
            window_->resize(shot.size);
            problem = waitUntilShown(context_, shot.screen);
        }
        if (problem.isEmpty() && window_->size() != shot.size) {
            problem = QStringLiteral("the window cannot be made %1x%2: it stays %3x%4")
                          .arg(shot.size.width())
                          .arg(shot.size.height())
                          .arg(window_->width())
                          .arg(window_->height());
        }
        if (!problem.isEmpty()) {
            problems << shot.name + pass + QStringLiteral(": ") + problem;
        }
        return windowPicture(window_);
    }

    // Clears the last picture away.
    void close() { resetShot(context_); }

private:
    MainWindow *window_ = nullptr;
    ShotContext context_ { nullptr, nullptr };
};

// Says for each picture of `other` where its two drawings differ, and under which widget: the
// picture is shown once more, so that the widget is looked up on the screen that was drawn.
void describeOtherDrawings(const std::vector<OtherDrawing> &other, const std::vector<Shot> &chosen,
    const Drawings &forward, const Drawings &backward, PictureWindow &pictures, QStringList &problems)
{
    for (const OtherDrawing &o : other) {
        const auto shot
            = std::find_if(chosen.begin(), chosen.end(), [&o](const Shot &s) { return s.name == o.name; });
        QString where = QStringLiteral("(no longer a registered picture)");
        if (shot != chosen.end()) {
            QStringList again;
            pictures.take(*shot, QStringLiteral(" (to say where)"), again);
            where = describeDifference(pictures.window(), unpackPicture(forward.packed.value(o.name)),
                unpackPicture(backward.packed.value(o.name)));
        }
        problems << QStringLiteral("%1: other pixels drawn after %2 than after %3: %4")
                        .arg(o.name, o.afterBackward, o.afterForward, where);
    }
}

int usage()
{
    std::fputs("usage: tarnwick_screenshots OUTDIR [NAME-PATTERN] | --check [NAME-PATTERN]\n"
               "       | --forward FILE [NAME-PATTERN] | --backward FILE [NAME-PATTERN]\n"
               "       | --compare FORWARD BACKWARD\n",
        stderr);
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    // What is taken: both orders (writing the pictures unless only checking), one of them into a
    // file, or nothing (comparing two such files).
    bool checkOnly = false;
    bool forwardPass = true;
    bool backwardPass = true;
    QString drawingsFile;
    QStringList compared;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const bool forward = std::strcmp(argv[i], "--forward") == 0;
        const bool backward = std::strcmp(argv[i], "--backward") == 0;
        if (std::strcmp(argv[i], "--check") == 0) {
            checkOnly = true;
        } else if (forward || backward) {
            if (i + 1 >= argc) {
                return usage();
            }
            checkOnly = true;
            forwardPass = forward;
            backwardPass = backward;
            drawingsFile = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--compare") == 0) {
            if (i + 2 >= argc) {
                return usage();
            }
            compared << QString::fromLocal8Bit(argv[i + 1]) << QString::fromLocal8Bit(argv[i + 2]);
            i += 2;
        } else {
            args << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (args.isEmpty() && !checkOnly && compared.isEmpty()) {
        return usage();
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
    QApplication::setQuitOnLastWindowClosed(false);
    PictureWindow pictures;
    QStringList problems;

    if (!compared.isEmpty()) {
        std::optional<Drawings> drawings[2];
        for (int i = 0; i < 2; ++i) {
            drawings[i] = readDrawings(compared[i]);
            if (!drawings[i]) {
                std::fprintf(stderr, "%s holds no pictures taken by --forward or --backward\n",
                    qPrintable(compared[i]));
                return 1;
            }
        }
        const std::vector<OtherDrawing> other = otherDrawings(*drawings[0], *drawings[1], problems);
        if (!other.empty()) {
            if (!pictures.open(app)) {
                return 1;
            }
            describeOtherDrawings(other, allShots(), *drawings[0], *drawings[1], pictures, problems);
            pictures.close();
        }
        std::printf(
            "%lld pictures compared in two orders\n", static_cast<long long>(drawings[0]->names.size()));
        for (const QString &p : std::as_const(problems)) {
            std::fprintf(stderr, "NOT AS NAMED %s\n", qPrintable(p));
        }
        if (!problems.isEmpty()) {
            return 1;
        }
        // The drawings of a whole run are large: they are kept only where a picture differed.
        QFile::remove(compared[0]);
        QFile::remove(compared[1]);
        return 0;
    }

    // Checking writes nothing: the one argument is then the pattern.
    if (checkOnly) {
        args.prepend(QString());
    }
    const QDir out(args.value(0, QStringLiteral(".")));
    if (!checkOnly && !out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    // A file of an earlier run is never compared as this run's.
    if (!drawingsFile.isEmpty()) {
        QFile::remove(drawingsFile);
    }
    const QRegularExpression pattern(args.value(1, QStringLiteral(".")));
    if (!pictures.open(app)) {
        return 1;
    }

    std::vector<Shot> chosen;
    for (Shot &shot : allShots()) {
        if (pattern.match(shot.name).hasMatch()) {
            chosen.push_back(std::move(shot));
        }
    }
    int taken = 0;
    Drawings forward;
    Drawings backward;
    QElapsedTimer clock;
    clock.start();
    if (forwardPass) {
        QHash<QByteArray, QString> seen;
        for (const Shot &shot : chosen) {
            const QImage image = pictures.take(shot, QString(), problems);
            const QByteArray print = fingerprint(image);
            forward.names << shot.name;
            forward.prints.insert(shot.name, print);
            forward.packed.insert(shot.name, packPicture(image));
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
    }
    // A picture shows its screen whatever was shown before it, as the window shows it to a user
    // who comes from anywhere: they are all taken again in the opposite order (and not written
    // again), and each must come out the same.
    if (backwardPass) {
        for (std::size_t i = chosen.size(); i-- > 0;) {
            const Shot &shot = chosen[i];
            const QImage image = pictures.take(shot, QStringLiteral(" (backwards)"), problems);
            backward.names.prepend(shot.name);
            backward.prints.insert(shot.name, fingerprint(image));
            backward.packed.insert(shot.name, packPicture(image));
            taken += forwardPass ? 0 : 1;
        }
    }
    if (forwardPass && backwardPass) {
        const std::vector<OtherDrawing> other = otherDrawings(forward, backward, problems);
        describeOtherDrawings(other, chosen, forward, backward, pictures, problems);
        // Beside the first, to compare.
        for (const OtherDrawing &o : other) {
            if (!checkOnly) {
                unpackPicture(backward.packed.value(o.name))
                    .save(out.filePath(o.name + QStringLiteral(".backwards.png")));
            }
        }
    }
    pictures.close();
    if (!drawingsFile.isEmpty() && !writeDrawings(drawingsFile, forwardPass ? forward : backward)) {
        problems << QStringLiteral("could not write ") + drawingsFile;
    }
    const char *order = forwardPass && backwardPass ? "in two orders"
        : forwardPass                               ? "in order"
                                                    : "in the opposite order";
    std::printf("%d pictures %s in %.1f s (%s)\n", taken,
        checkOnly ? "checked" : qPrintable(QStringLiteral("written to ") + out.absolutePath()),
        clock.elapsed() / 1000.0, order);
    for (const QString &p : std::as_const(problems)) {
        std::fprintf(stderr, "NOT AS NAMED %s\n", qPrintable(p));
    }
    SpUtil::flush();
    return problems.isEmpty() ? 0 : 1;
}
