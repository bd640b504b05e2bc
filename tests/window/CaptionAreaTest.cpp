#include "RealWindow.h"

#include "FastAnimations.h"
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"

#include "core/base/ProviderContainer.h"
#include "core/lists/SearchResultList.h"
#include "core/shell/PageIndex.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/me/MePage.h"
#include "ui/shell/DetailPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/ToastCard.h"
#include "ui/toolkit/ToastPresenter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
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
// the window here has the test's own size. The states of the workspace itself (tabs, views, the
// focus history beside the timer, an item's detail beside the list) count as screens too: their
// bars lie under the buttons as a page's do.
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
        if (!seen.contains(base)) {
            seen.insert(base);
            distinct.push_back(std::move(shot));
        }
    }
    return distinct;
}

// A task's detail beside each workspace page that has a detail column on a large window (the
// list's is the registry's own detail screen).
std::vector<Shot> detailBesidePages()
{
    std::vector<Shot> shots;
    const struct
    {
        const char *name;
        PageIndex page;
    } pages[] = { { "detail-beside-schedule", PageIndex::schedule },
        { "detail-beside-trob", PageIndex::trob }, { "detail-beside-search", PageIndex::search } };
    for (const auto &p : pages) {
        const PageIndex page = p.page;
        Screen screen { [page](ShotContext &c) {
                           showWorkspacePage(c, page);
                           DetailNavigation::open(seededId(QStringLiteral("准备演示文稿")), 1);
                           c.afterwards([] { DetailNavigation::close(nullptr); });
                       },
            QStringLiteral("TaskDetailPage"), shownItemLacks, true };
        shots.push_back({ QString::fromLatin1(p.name), std::move(screen) });
    }
    return shots;
}

// Search opened from the list while a task's detail shows beside it: the search page covers the
// whole workspace, its field's clear button at the window's right edge.
Shot searchOverOpenDetail()
{
    Screen screen { [](ShotContext &c) {
                       DetailNavigation::open(seededId(QStringLiteral("准备演示文稿")), 1);
                       globalProviderContainer().read(searchTextProvider).setText(QStringLiteral("会"));
                       c.navigator->pushNamed(QStringLiteral("searchpage"));
                       c.afterwards([] {
                           globalProviderContainer().read(searchTextProvider).setText(QString());
                           DetailNavigation::close(nullptr);
                       });
                   },
        QStringLiteral("SearchPage") };
    return { QStringLiteral("search-over-open-detail"), std::move(screen) };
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

// Clicks `control` where the user sees it. A message card of an earlier screen (a refused request
// that was tried again and failed late) can come down over it; the user would close it first.
void clickWhereSeen(MainWindow *window, QWidget *control)
{
    waitUntil(
        [&] {
            const QWidget *top = QApplication::widgetAt(globalRect(control).center());
            if (top == control || control->isAncestorOf(top)) {
                return true;
            }
            if (ToastPresenter *toasts = ToastPresenter::of(window)) {
                for (ToastCard *card : toasts->cards()) {
                    toasts->dismiss(card);
                }
            }
            return false;
        },
        5000);
    click(control);
}

// The detail pane shown beside a workspace page (a large window), with nothing opened over it.
QWidget *shownDetailPane(const ShotContext &c)
{
    if (c.navigator->depth() > 1 || ModalHost::of(c.window)->topLayer()
        || DetailNavigation::currentId().isEmpty()) {
        return nullptr;
    }
    return findShown<MediumDetailPage>(c.window);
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

// A window size and the part of the screens walked in it: the walk is cut in parts, each run in
// a process of its own, so that none comes near the time a test may take on a loaded machine.
constexpr int kParts = 2;
struct Walk
{
    QSize size;
    int part = 0;
};

// How a walk reads in the test's name and messages.
std::string walkName(const Walk &walk)
{
    return std::to_string(walk.size.width()) + "x" + std::to_string(walk.size.height()) + "_part"
        + std::to_string(walk.part + 1) + "of" + std::to_string(kParts);
}

void PrintTo(const Walk &walk, std::ostream *out)
{
    *out << walkName(walk);
}

// The smallest window, the first widths of the wide layout (the detail column beside the list
// at its narrowest), and two wide screens; each in all its parts.
std::vector<Walk> allWalks()
{
    std::vector<Walk> walks;
    for (const QSize size :
        { QSize(800, 600), QSize(992, 744), QSize(1000, 750), QSize(1280, 800), QSize(1920, 1080) }) {
        for (int part = 0; part < kParts; ++part) {
            walks.push_back({ size, part });
        }
    }
    return walks;
}

class CaptionArea : public ::testing::TestWithParam<Walk>
{
};

} // namespace

// Every route, dialog, sheet and workspace state the screenshot registry opens, a task's detail
// beside each page that has a detail column, and search opened over an open detail, in a real
// window of each size: no control that shows lies under the window's caption buttons, a page goes
// back by its own back or close control (clicked where the user sees it) and by Escape, a dialog
// or sheet closes by Escape, the detail pane beside a page closes by its own close control and by
// Escape, and the window stays open throughout.
TEST_P(CaptionArea, NoControlUnderCaptionButtonsAndEveryPageLeaves)
{
    const QSize size = GetParam().size;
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
    int panes = 0;
    std::vector<Shot> screens = distinctScreens();
    if (Responsive::isLarge(window)) {
        for (Shot &shot : detailBesidePages()) {
            screens.push_back(std::move(shot));
        }
        screens.push_back(searchOverOpenDetail());
    }
    // CAPTION_AREA_ONLY=regex runs only the screens it names (to look at one again).
    const QRegularExpression only(qEnvironmentVariable("CAPTION_AREA_ONLY", QStringLiteral(".")));
    int index = 0;
    for (const Shot &shot : screens) {
        if (index++ % kParts != GetParam().part || !only.match(shot.name).hasMatch()) {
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
                clickWhereSeen(window, control);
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
        if (QPointer<QWidget> pane = shownDetailPane(c)) {
            ++panes;
            const auto closed
                = [&] { return DetailNavigation::currentId().isEmpty() && (!pane || !pane->isVisible()); };
            if (QWidget *control = shownLeaveControl(pane)) {
                clickWhereSeen(window, control);
                EXPECT_TRUE(waitUntil(closed)) << "its close control did not close the detail pane";
            } else {
                ADD_FAILURE() << "the detail pane shows no close control";
            }
            ASSERT_TRUE(window->isVisible()) << "the window closed";
            resetShot(c);
            shot.screen.open(c);
            waitUntilShown(c, shot.screen);
            pane = shownDetailPane(c);
            if (pane) {
                pressKeys({ QStringLiteral("Escape") });
                EXPECT_TRUE(waitUntil(closed)) << "Escape did not close the detail pane";
                ASSERT_TRUE(window->isVisible()) << "the window closed";
            }
            continue;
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
    std::printf("%d pages and %d detail panes in part %d of %zu screens at %dx%d in %.1f s\n", pages, panes,
        GetParam().part + 1, screens.size(), size.width(), size.height(), clock.elapsed() / 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CaptionArea, ::testing::ValuesIn(allWalks()),
    [](const ::testing::TestParamInfo<Walk> &info) { return walkName(info.param); });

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
