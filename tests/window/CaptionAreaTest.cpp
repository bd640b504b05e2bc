#include "RealWindow.h"

#include "FastAnimations.h"
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"

#include "ui/me/MePage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <ostream>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::shots;

namespace {

// A widget the user can press, type into or drag.
bool isControl(const QWidget *w)
{
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) {
        return false;
    }
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

// The part of `w` the window shows: its rectangle cut by every widget it sits in.
QRect shownRect(const QWidget *w, const QWidget *window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return r;
}

// The visible controls of the window whose shown part meets the caption buttons.
QStringList controlsUnderCaption(MainWindow *window)
{
    const QRect caption = RealWindowButtons::areaIn(window);
    auto *buttons = window->findChild<RealWindowButtons *>();
    QStringList found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || (buttons && buttons->isAncestorOf(w)) || !isControl(w)) {
            continue;
        }
        const QRect shown = shownRect(w, window);
        // A page that leaves on a click anywhere is a surface, not a control in that corner.
        if (shown.contains(window->rect())) {
            continue;
        }
        if (!shown.isEmpty() && shown.intersects(caption)) {
            const QString what = w->toolTip().isEmpty() ? w->objectName() : w->toolTip();
            found << QStringLiteral("%1 \"%2\" in %3 at %4,%5 %6x%7")
                         .arg(QString::fromLatin1(w->metaObject()->className()), what,
                             QString::fromLatin1(w->parentWidget()->metaObject()->className()))
                         .arg(shown.x())
                         .arg(shown.y())
                         .arg(shown.width())
                         .arg(shown.height());
        }
    }
    return found;
}

// The registry's screens once each: its dark and other-size copies open the same screen, and
// the window here has the test's own size. The states of the workspace itself (tabs, views)
// open nothing over it: its own bars are checked with the first page.
std::vector<Shot> distinctScreens()
{
    std::vector<Shot> distinct;
    QSet<QString> seen;
    for (Shot &shot : allShots()) {
        QString base = shot.name;
        for (const QString &prefix : { QStringLiteral("dark-"), QStringLiteral("narrow-"), QStringLiteral("short-"),
                 QStringLiteral("medium-") }) {
            if (base.startsWith(prefix)) {
                base = base.mid(prefix.size());
            }
        }
        if (!shot.screen.workspace && !seen.contains(base)) {
            seen.insert(base);
            distinct.push_back(std::move(shot));
        }
    }
    return distinct;
}

// What a screen opened over the first page: a dialog or sheet, a page pushed on the navigator,
// or neither (a state of the workspace itself).
struct Opened
{
    QPointer<ModalLayer> layer;
    QPointer<QWidget> page;
    bool isLayer = false;
};

Opened whatOpened(const ShotContext &c)
{
    Opened o;
    if (ModalLayer *layer = ModalHost::of(c.window)->topLayer()) {
        o.layer = layer;
        o.isLayer = true;
    } else if (c.navigator->depth() > 1) {
        o.page = c.navigator->currentPage();
    }
    return o;
}

bool isPageLayer(const ModalLayer *layer)
{
    return layer->objectName() == QStringLiteral("pageDialog")
        || layer->objectName() == QStringLiteral("pageForResult");
}

// Whether what was opened has gone and the window is back where it came from, still open.
bool leftAgain(const ShotContext &c, const Opened &o)
{
    const bool gone = o.isLayer ? (!o.layer || !o.layer->isOpen()) : c.navigator->depth() == 1;
    return gone && c.window->isVisible();
}

class CaptionArea : public ::testing::TestWithParam<QSize>
{
};

} // namespace

// How a window size reads in the test's name and messages.
void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << 'x' << size.height();
}

// Every route and every dialog and sheet the screenshot registry opens, in a real window of
// each size: no control that shows lies under the window's caption buttons, a page goes back
// by its own back or close control (clicked where the user sees it) and by Escape, a dialog or
// sheet closes by Escape, and the window stays open throughout.
TEST_P(CaptionArea, NoControlUnderCaptionButtonsAndEveryPageLeaves)
{
    const QSize size = GetParam();
    MainWindow *window = startWindow({ .returning = true, .size = size });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    QCoro::waitFor(seedProfile());
    serveSamplePictures();
    speedUpAnimations(8);
    ShotContext c { window, Navigator::root() };
    ASSERT_NE(c.navigator, nullptr);
    ASSERT_FALSE(RealWindowButtons::areaIn(window).isEmpty());

    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    // CAPTION_AREA_ONLY=regex runs only the screens it names (to look at one again).
    const QRegularExpression only(qEnvironmentVariable("CAPTION_AREA_ONLY", QStringLiteral(".")));
    for (const Shot &shot : distinctScreens()) {
        if (!only.match(shot.name).hasMatch()) {
            continue;
        }
        SCOPED_TRACE(shot.name.toStdString());
        resetShot(c);
        ASSERT_EQ(window->size(), size) << "the window changed its size";
        shot.screen.open(c);
        const QString problem = waitUntilShown(c, shot.screen);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        const QStringList under = controlsUnderCaption(window);
        EXPECT_TRUE(under.isEmpty()) << "under the caption buttons: " << under.join(QStringLiteral("; ")).toStdString()
                                     << "; picture "
                                     << keepPicture(grabScreen(globalRect(window)), shot.name).toStdString();

        const Opened opened = whatOpened(c);
        const bool isPage = opened.page || (opened.layer && isPageLayer(opened.layer));
        if (isPage) {
            ++pages;
            QWidget *pageView = opened.page ? opened.page.data() : opened.layer->panel();
            QWidget *control = shownLeaveControl(pageView);
            // A drawer is shown over the page below, and a click beside it closes it.
            const bool drawer = opened.page && opened.page->parentWidget() != c.navigator
                && opened.page->parentWidget()->parentWidget() == c.navigator;
            if (control) {
                click(control);
            } else if (drawer) {
                const QRect panel = steadyGlobalRect(opened.page);
                const QRect all = globalRect(c.navigator);
                clickAt(panel.left() > all.left() + 40 ? QPoint(all.left() + 20, all.center().y())
                                                       : QPoint(all.right() - 20, all.center().y()));
            } else {
                ADD_FAILURE() << "the page shows no back or close control";
                // Left some other way, so that Escape can be tried on it below.
                if (opened.page) {
                    c.navigator->pop();
                } else {
                    opened.layer->dismiss();
                }
            }
            EXPECT_TRUE(waitUntil([&] { return leftAgain(c, opened); }))
                << "its back or close control did not return to where it came from";
            ASSERT_TRUE(window->isVisible()) << "the window closed";
            resetShot(c);
            shot.screen.open(c);
            waitUntilShown(c, shot.screen);
        }
        const Opened again = whatOpened(c);
        const bool escapable = again.page || (again.layer && again.layer->isDismissible());
        if (escapable) {
            pressKeys({ QStringLiteral("Escape") });
            EXPECT_TRUE(waitUntil([&] { return leftAgain(c, again); })) << "Escape did not leave it";
            ASSERT_TRUE(window->isVisible()) << "the window closed";
        }
    }
    resetShot(c);
    std::printf("%d pages of %zu screens at %dx%d in %.1f s\n", pages, distinctScreens().size(), size.width(),
        size.height(), clock.elapsed() / 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CaptionArea,
    ::testing::Values(QSize(800, 600), QSize(1280, 800), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize> &info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

// 我的, opened from the avatar in the smallest window the application allows, is left by its own
// close control and by each of the keys and buttons a desktop user reaches for (Escape,
// Alt+Left, Backspace, Ctrl+W, the mouse's back button), and the window stays open.
TEST(CaptionArea, MePageLeavesByItsCloseControlAndEveryBackGesture)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(800, 600) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    const auto openMe = [&]() -> MePage * {
        auto *avatar = findShown<QAbstractButton>(window, QStringLiteral("avatar"));
        EXPECT_NE(avatar, nullptr);
        if (!avatar) {
            return nullptr;
        }
        click(avatar);
        MePage *me = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (me = findShown<MePage>(window)) != nullptr; })) << "我的 did not open";
        return me;
    };
    const auto gone = [&] { return !findShown<MePage>(window) && window->isVisible(); };

    MePage *me = openMe();
    ASSERT_NE(me, nullptr);
    QWidget *close = shownLeaveControl(me);
    ASSERT_NE(close, nullptr) << "我的 shows no close control";
    EXPECT_FALSE(steadyGlobalRect(close).intersects(globalRect(window->findChild<RealWindowButtons *>())));
    click(close);
    EXPECT_TRUE(waitUntil(gone)) << "its close control did not leave 我的";
    ASSERT_TRUE(window->isVisible());

    const struct
    {
        const char *gesture;
        std::function<void()> make;
    } gestures[] = {
        { "Escape", [] { pressKeys({ QStringLiteral("Escape") }); } },
        { "Alt+Left", [] { pressKeys({ QStringLiteral("alt+Left") }); } },
        { "Backspace", [] { pressKeys({ QStringLiteral("BackSpace") }); } },
        { "Ctrl+W", [] { pressKeys({ QStringLiteral("ctrl+w") }); } },
        { "the mouse's back button",
            [&] { clickAt(steadyGlobalRect(findShown<MePage>(window)).center(), Qt::BackButton); } },
    };
    for (const auto &g : gestures) {
        SCOPED_TRACE(g.gesture);
        ASSERT_NE(openMe(), nullptr);
        g.make();
        EXPECT_TRUE(waitUntil(gone)) << g.gesture << " did not leave 我的";
        ASSERT_TRUE(window->isVisible()) << "the window closed";
    }
}
