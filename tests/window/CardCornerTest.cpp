#include "RealWindow.h"

#include "FastAnimations.h"
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"

#include "core/base/SpUtil.h"
#include "core/lists/TaskListModel.h"
#include "core/shell/ThemeInfo.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/me/MePage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/SurfaceFrame.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::shots;

namespace {

// The largest difference of one channel between two colours.
int channelDistance(QRgb a, QRgb b)
{
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// The rounded corners of `card` on the screen: the pixel in the very corner of its rectangle lies
// outside the rounded shape, so it shows what lies around the card (the dimmed page), as the
// pixels just beside the card do. Each corner that shows something else (black, or the page
// without its dimming) is described; `covered` holds what lies over the card (a corner under it
// is not seen).
QStringList unpaintedCorners(const SurfaceFrame *card, const QString &name, const QRect &covered = {})
{
    const QRect rect = globalRect(card);
    const QRect around = rect.adjusted(-4, -4, 4, 4);
    const QImage picture = grabSteadyScreen(around);
    const HarmonyRectangleBorder::Radii &r = card->border().radii();
    const struct
    {
        const char *name;
        double radius;
        QPoint corner;
        QPoint outward;
    } corners[] = {
        { "top-left", r.topLeft, rect.topLeft(), { -1, -1 } },
        { "top-right", r.topRight, rect.topRight(), { 1, -1 } },
        { "bottom-right", r.bottomRight, rect.bottomRight(), { 1, 1 } },
        { "bottom-left", r.bottomLeft, rect.bottomLeft(), { -1, 1 } },
    };
    QStringList wrong;
    for (const auto &c : corners) {
        if (c.radius < 4 || covered.adjusted(-4, -4, 4, 4).contains(c.corner)) {
            continue;
        }
        const auto at = [&](QPoint global) { return picture.pixel(global - around.topLeft()); };
        const QRgb shown = at(c.corner);
        // Beside the card along either edge, and off its corner.
        int nearest = 255;
        for (const QPoint step : { QPoint(c.outward.x() * 2, 0), QPoint(c.outward.x() * 3, 0),
                 QPoint(0, c.outward.y() * 2), QPoint(0, c.outward.y() * 3), c.outward * 2 }) {
            nearest = std::min(nearest, channelDistance(shown, at(c.corner + step)));
        }
        if (nearest > 12) {
            wrong << QStringLiteral("%1 shows %2").arg(QString::fromLatin1(c.name), QColor(shown).name());
        }
    }
    if (!wrong.isEmpty()) {
        wrong << QStringLiteral("picture ") + keepPicture(picture, name);
    }
    return wrong;
}

// The registry's screens that open a card (dialog, sheet or page) over the workspace, once each.
std::vector<Shot> cardScreens()
{
    std::vector<Shot> out;
    QSet<QString> seen;
    for (Shot &shot : allShots()) {
        const QString base
            = QString(shot.name).remove(QRegularExpression(QStringLiteral("^(dark|narrow|short|medium)-")));
        if (!shot.screen.workspace && !seen.contains(base)) {
            seen.insert(base);
            out.push_back(std::move(shot));
        }
    }
    return out;
}

class CardCorner : public ::testing::TestWithParam<bool>
{
};

} // namespace

// Every card of the registry opened over the workspace of an 800×600 window shows the dimmed
// page around its rounded corners, alone and with a list sheet opened over it, in the mode of
// the test.
TEST_P(CardCorner, CardsShowTheDimmedPageAroundTheirCorners)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(800, 600) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    QCoro::waitFor(seedProfile());
    serveSamplePictures();
    setDarkMode(GetParam());
    speedUpAnimations(8);
    ShotContext c { window, Navigator::root() };
    const QRegularExpression only(qEnvironmentVariable("CARD_CORNER_ONLY", QStringLiteral(".")));
    int cards = 0;
    for (const Shot &shot : cardScreens()) {
        if (!only.match(shot.name).hasMatch()) {
            continue;
        }
        SCOPED_TRACE(shot.name.toStdString());
        resetShot(c);
        shot.screen.open(c);
        waitUntilShown(c, shot.screen);
        ModalLayer *layer = ModalHost::of(window)->topLayer();
        auto *card = layer ? qobject_cast<SurfaceFrame *>(layer->panel()) : nullptr;
        if (!card) {
            continue;
        }
        ++cards;
        const QStringList alone = unpaintedCorners(card, shot.name);
        EXPECT_TRUE(alone.isEmpty()) << alone.join(QStringLiteral("; ")).toStdString();

        ModalLayer *sheet = BottomSheetUtil::showTextListBottomSheet(
            card, { QStringLiteral("15"), QStringLiteral("25"), QStringLiteral("35") }, {});
        ASSERT_NE(sheet, nullptr);
        // Its entrance fades it in through an effect on the layer, taken away at the end.
        ASSERT_TRUE(waitUntil([&] {
            return !sheet->graphicsEffect() && sheet->panel()->geometry() == sheet->placedGeometry();
        }));
        const QStringList stacked
            = unpaintedCorners(card, shot.name + QStringLiteral("-stacked"), globalRect(sheet->panel()));
        EXPECT_TRUE(stacked.isEmpty())
            << "under a sheet: " << stacked.join(QStringLiteral("; ")).toStdString();
    }
    resetShot(c);
    std::printf("%d cards\n", cards);
    EXPECT_GT(cards, 10);
}

INSTANTIATE_TEST_SUITE_P(Modes, CardCorner, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

// 我的, a card over an 800×600 window, scrolled with the wheel: its left margin shows only its
// surface, no pixels of its rounded corners carried along the edge by the scroll.
TEST(CardCorner, MeCardKeepsItsEdgeWhenScrolled)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(800, 600) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    auto *avatar = findShown<QAbstractButton>(window, QStringLiteral("avatar"));
    ASSERT_NE(avatar, nullptr);
    click(avatar);
    ModalLayer *layer = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        layer = ModalHost::of(window)->topLayer();
        return layer && findShown<MePage>(layer) && !layer->graphicsEffect();
    })) << "我的 did not open as a card";
    auto *card = qobject_cast<SurfaceFrame *>(layer->panel());
    ASSERT_NE(card, nullptr);
    const QRect rect = steadyGlobalRect(card);
    QScrollArea *scroll = nullptr;
    for (QScrollArea *area : card->findChildren<QScrollArea *>()) {
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) {
            scroll = area;
        }
    }
    ASSERT_NE(scroll, nullptr) << "我的 has nothing to scroll";
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        const int before = scroll->verticalScrollBar()->value();
        turnWheel(rect.center(), 2);
        const QScrollBar *bar = scroll->verticalScrollBar();
        ASSERT_TRUE(waitUntil([&] { return bar->value() > before || bar->value() == bar->maximum(); }))
            << "the wheel did not scroll 我的";
        const QImage picture = grabSteadyScreen(rect);
        const QColor surface = card->fillColor();
        int marks = 0;
        for (int y = 64; y < picture.height() - 32; ++y) {
            for (int x = 0; x < 8; ++x) {
                marks += channelDistance(picture.pixel(x, y), surface.rgb()) > 8;
            }
        }
        EXPECT_EQ(marks, 0) << "after " << (turn + 1) * 2 << " notches; picture "
                            << keepPicture(picture, QStringLiteral("me-scrolled")).toStdString();
    }
}

class MenuCorner : public ::testing::TestWithParam<bool>
{
};

// A task row's pop-up menu, drawn rounded, shows the page around its rounded corners, in the mode
// of the test: the pixel in each corner of its window is the page's, as the screen shows it there
// once the menu has closed again. Its window was a rectangle that painted its own fill there (white
// over a light page, near-black over a dark one), or black where nothing painted it.
TEST_P(MenuCorner, RowMenuShowsThePageAroundItsCorners)
{
    const bool dark = GetParam();
    // The mode is the profile's from the start: a switch on screen fades the old look out.
    MainWindow *window = startWindow({ .returning = true,
        .size = QSize(1000, 750),
        .prepareProfile = [dark] { QCoro::waitFor(SpUtil::putInt(ThemeInfoNotifier::kModeKey, dark ? 2 : 1)); } });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(isFlat(censusOncePainted(globalRect(list)))) << "the list is not on the screen";
    const int row = rowOfTask(list->model());
    ASSERT_GE(row, 0) << "no task to open a menu on";
    clickAt(rowTitlePoint(list, row), Qt::RightButton);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QMenu *m : window->findChildren<QMenu *>(QStringLiteral("secondaryTapMenu"))) {
            if (m->isVisible()) {
                menu = m;
            }
        }
        return menu != nullptr;
    })) << "the row's menu did not open";
    const QRect rect = steadyGlobalRect(menu);
    const QImage open = grabSteadyScreen(rect);

    const QPointer<QMenu> shown(menu); // a closed menu deletes itself
    pressKeys({ QStringLiteral("Escape") });
    ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); })) << "Escape did not close the menu";
    // The row pressed stays selected, and the pointer stays where it pressed: the page as it lay
    // beside the open menu.
    const QImage page = grabSteadyScreen(rect);
    QStringList wrong;
    for (const QPoint corner : { QPoint(0, 0), QPoint(rect.width() - 1, 0), QPoint(rect.width() - 1, rect.height() - 1),
             QPoint(0, rect.height() - 1) }) {
        if (channelDistance(open.pixel(corner), page.pixel(corner)) > 4) {
            wrong << QStringLiteral("(%1,%2) shows %3 over %4")
                         .arg(corner.x())
                         .arg(corner.y())
                         .arg(QColor(open.pixel(corner)).name(), QColor(page.pixel(corner)).name());
        }
    }
    const QString name = dark ? QStringLiteral("dark-row-menu") : QStringLiteral("row-menu");
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString() << "; picture "
                                 << keepPicture(open, name).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuCorner, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });
