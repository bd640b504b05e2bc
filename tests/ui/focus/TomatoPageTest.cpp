#include "../toolkit/ToolkitTestSupport.h"

#include "core/focus/TomatoController.h"
#include "core/focus/TomatoSetting.h"
#include "core/shell/ReadableColors.h"
#include "ui/focus/CircleWidget.h"
#include "ui/focus/ImmersiveFocusPage.h"
#include "ui/focus/TomatoPage.h"
#include "ui/focus/TomatoSettingPage.h"
#include "ui/focus/WhiteNoiseWidget.h"
#include "ui/shell/Navigator.h"
#include "core/shell/PackageUtil.h"
#include "ui/shell/RouteTable.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "common/PixelContrast.h"

#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tarnwick::test {
namespace {

class TomatoPageTest : public ToolkitFixture
{
protected:
    TomatoPage *showPage()
    {
        auto *page = new TomatoPage(window);
        page->resize(window->size());
        page->show();
        settle();
        return page;
    }
    TomatoController &timer() { return globalProviderContainer().read(tomatoTimerControllerProvider); }
};

} // namespace

// A fresh start shows the type switch, 25:00 on an empty ring, only the play button and the
// invitation to pick a task; play shows what runs, the side buttons, and the ring fills as time
// passes; the skip goes to a rest with its hint, and stop returns to a stopped work period.
TEST_F(TomatoPageTest, ControlsFollowTheTimer)
{
    TomatoPage *page = showPage();
    EXPECT_EQ(page->titleText(), QStringLiteral("番茄钟"));
    EXPECT_EQ(page->ring()->timeText(), QStringLiteral("25:00"));
    EXPECT_DOUBLE_EQ(page->ring()->progress(), 0.0);
    EXPECT_FALSE(page->sideButtonsShown());
    EXPECT_EQ(page->taskTitle(), QStringLiteral("专注"));
    EXPECT_EQ(page->taskSubtitle(), QStringLiteral("点此可选择专注任务"));

    page->pressMain();
    clock->advance(300 * 1000);
    EXPECT_EQ(page->titleText(), QStringLiteral("番茄钟专注中"));
    EXPECT_TRUE(page->sideButtonsShown());
    EXPECT_EQ(page->ring()->timeText(), QStringLiteral("20:00"));
    EXPECT_DOUBLE_EQ(page->ring()->progress(), 0.2);

    page->pressMain();
    EXPECT_EQ(timer().value().runningState, TomatoRunningState::paused);
    page->pressMain();
    EXPECT_EQ(timer().value().runningState, TomatoRunningState::running);

    page->pressSkip();
    clock->advance(100);
    EXPECT_EQ(page->titleText(), QStringLiteral("番茄钟休息中"));
    EXPECT_EQ(page->taskTitle(), QStringLiteral("休息"));
    EXPECT_FALSE(page->taskSubtitle().isEmpty());

    page->pressStop();
    EXPECT_EQ(page->titleText(), QStringLiteral("番茄钟"));
    EXPECT_FALSE(page->sideButtonsShown());
    EXPECT_EQ(timer().value().phase, TomatoPhase::working);
}

// A count-up at 125 s shows 02:05 and 5/60 of a turn; the type can be switched only while stopped.
TEST_F(TomatoPageTest, CountUpTurnsOncePerMinute)
{
    TomatoPage *page = showPage();
    page->chooseType(1);
    EXPECT_EQ(page->titleText(), QStringLiteral("正计时"));
    page->pressMain();
    clock->advance(125 * 1000);
    EXPECT_EQ(page->titleText(), QStringLiteral("正计时专注中"));
    EXPECT_EQ(page->ring()->timeText(), QStringLiteral("02:05"));
    EXPECT_NEAR(page->ring()->progress(), 5.0 / 60.0, 1e-9);
    page->chooseType(0);
    EXPECT_EQ(timer().value().type, TomatoType::forward);
}

// The page's motion, read on its animations: the type switch and the running title cross-fade
// in 300 ms, as do the settings and the white-noise control; the side controls come in 500 ms and
// go the same way; the count-down's ring and the count-up's cross-fade in 300 ms. Each ends with
// the page as it rests: the leaving view hidden, the coming one whole.
TEST_F(TomatoPageTest, MotionRunsItsTimeAndEndsAtRest)
{
    TomatoPage *page = showPage();
    const auto finish = [](QVariantAnimation *a) { a->setCurrentTime(a->duration()); };
    auto *skip = page->findChild<QToolButton *>(QStringLiteral("focusSkip"));
    auto *stop = page->findChild<QToolButton *>(QStringLiteral("focusStop"));
    auto *settings = page->findChild<QToolButton *>(QStringLiteral("focusSettings"));
    QPushButton *segment = nullptr;
    for (QPushButton *b : page->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("番茄钟")) {
            segment = b;
        }
    }
    ASSERT_TRUE(skip && stop && settings && segment);
    EXPECT_FALSE(skip->isVisible());

    page->pressMain();
    for (QVariantAnimation *fade : { page->titleFade(), page->actionFade() }) {
        EXPECT_EQ(fade->duration(), 300);
        EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
        finish(fade);
    }
    EXPECT_FALSE(segment->isVisible());
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(page->whiteNoise()->isVisible());
    EXPECT_EQ(page->whiteNoise()->graphicsEffect(), nullptr);
    QVariantAnimation *side = page->sideButtonsAnimation();
    EXPECT_EQ(side->duration(), 500);
    EXPECT_EQ(side->state(), QAbstractAnimation::Running);
    finish(side);
    EXPECT_TRUE(skip->isVisible());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(skip->size(), QSize(56, 56));

    page->pressStop();
    EXPECT_EQ(side->state(), QAbstractAnimation::Running);
    EXPECT_EQ(side->endValue().toDouble(), 0.0);
    finish(side);
    finish(page->titleFade());
    finish(page->actionFade());
    EXPECT_FALSE(skip->isVisible());
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(segment->isVisible());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(page->whiteNoise()->isVisible());

    page->chooseType(1);
    QVariantAnimation *rings = page->ring()->typeFade();
    EXPECT_EQ(rings->duration(), 300);
    EXPECT_EQ(rings->state(), QAbstractAnimation::Running);
    finish(rings);
    EXPECT_EQ(rings->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(page->ring()->timeText(), QStringLiteral("00:00"));
}

// The controls keep 16 round the side icons (24) and 24 round the main one (32); a window
// smaller than 500 × 500 in both directions gives them 12 and 16.
TEST_F(TomatoPageTest, ControlsTightenInATinyWindow)
{
    const struct
    {
        QSize window;
        int side;
        int main;
    } cases[] = {
        { QSize(480, 480), 24 + 2 * 12, 32 + 2 * 16 },
        { QSize(480, 640), 24 + 2 * 16, 32 + 2 * 24 },
        { QSize(800, 600), 24 + 2 * 16, 32 + 2 * 24 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        openWindow(c.window.width(), c.window.height());
        TomatoPage *page = showPage();
        page->pressMain();
        page->sideButtonsAnimation()->setCurrentTime(page->sideButtonsAnimation()->duration());
        EXPECT_EQ(page->findChild<QToolButton *>(QStringLiteral("focusMain"))->size(), QSize(c.main, c.main));
        EXPECT_EQ(page->findChild<QToolButton *>(QStringLiteral("focusSkip"))->size(), QSize(c.side, c.side));
        EXPECT_EQ(page->findChild<QToolButton *>(QStringLiteral("focusStop"))->size(), QSize(c.side, c.side));
        page->pressStop();
        delete page;
    }
}

// The immersive page shows the period's time in the theme colour while working (a tone of it
// that reads on the black page) and in a grey-white while resting, and stays inside a small page.
TEST_F(TomatoPageTest, ImmersivePageShowsThePeriod)
{
    timer().start();
    clock->advance(1000);
    auto *page = new ImmersiveFocusPage(window);
    page->resize(300, 100);
    page->show();
    settle();
    EXPECT_EQ(page->timeText(), QStringLiteral("24:59"));
    EXPECT_EQ(page->timePosition(), QPointF(0, 0));
    EXPECT_EQ(page->timeColor(), ToolkitTheme::color(ReadableColors::of(ToolkitTheme::scheme()).accentOnBlack));
    timer().switchToRestAndReset();
    clock->advance(100);
    EXPECT_EQ(page->timeText(), QStringLiteral("05:00"));
    EXPECT_NEAR(page->timeColor().alphaF(), 0.7, 0.01);
    page->resize(1400, 900);
    settle();
    EXPECT_LE(page->timePosition().x(), 1000);
    EXPECT_LE(page->timePosition().y(), 780);
}

// The digits of the immersive page read on its black, for every theme in light and dark: the raw
// seed read at about 1.2:1 (grape, dark) and stayed below 3:1 for most themes in dark.
TEST_F(TomatoPageTest, ImmersiveDigitsReadOnBlackForEveryTheme)
{
    timer().start();
    clock->advance(1000);
    auto *buttons = new RealWindowButtons(nullptr, window);
    auto *page = new ImmersiveFocusPage(window);
    page->resize(420, 140);
    page->show();
    settle();
    // The window's caption buttons lie over the page's black while it shows.
    EXPECT_GE(contrastRatio(buttons->foreground().rgb(), qRgb(0, 0, 0)), 3.0);
    for (int theme = 0; theme < 14; ++theme) {
        for (bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message() << theme << (dark ? " dark" : " light"));
            ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
            const QImage picture = page->grab().toImage();
            EXPECT_GE(glyphContrast(picture, picture.rect(), Qt::black), 4.5);
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
    delete page;
    EXPECT_EQ(buttons->foreground(), ToolkitTheme::color(ToolkitTheme::scheme().onSurface));
}

// The settings page shows the lengths in minutes and the ring switch; a tap on the ring row turns
// the sound off.
TEST_F(TomatoPageTest, SettingsPageShowsAndSavesChoices)
{
    auto *page = new TomatoSettingPage(window);
    page->show();
    settle();
    EXPECT_EQ(page->valueOf(QStringLiteral("番茄时长")), QStringLiteral("25 分钟"));
    EXPECT_EQ(page->valueOf(QStringLiteral("休息时长")), QStringLiteral("5 分钟"));
    EXPECT_EQ(page->valueOf(QStringLiteral("结束时铃声提醒")), QStringLiteral("开"));
    page->tapRow(QStringLiteral("结束时铃声提醒"));
    EXPECT_EQ(page->valueOf(QStringLiteral("结束时铃声提醒")), QStringLiteral("关"));
    EXPECT_FALSE(SpUtil::getBool(TomatoSettingState::kRingWhenFinish, true));
    globalProviderContainer().read(tomatoSettingProvider).saveTomatoWorkLength(90);
    EXPECT_EQ(page->valueOf(QStringLiteral("番茄时长")), QStringLiteral("90 分钟"));
}

} // namespace tarnwick::test

namespace tarnwick::test {

// At every size the window allows, from its smallest (800 × 600) up, the timer fits: the time
// stays inside the ring at a size that fits it, the type switch shows both of its segments whole
// beside the caption buttons' room, the history panel gives way where the window has no room
// for it beside the timer, and the page is never taller than the window.
TEST_F(TomatoPageTest, TimerFitsEveryWindowSize)
{
    for (const QSize size : { QSize(800, 600), QSize(1024, 700), QSize(1280, 800), QSize(1920, 1080) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        openWindow(size.width(), size.height());
        // The page has the window less the workspace's side rail.
        auto *page = new TomatoPage(window);
        page->setGeometry(64, 0, size.width() - 64, size.height());
        page->show();
        settle();
        CircleWidget *ring = page->ring();
        EXPECT_LE(QFontMetricsF(ring->timeFont()).horizontalAdvance(ring->timeText()), ring->timeRoom());
        EXPECT_TRUE(page->rect().contains(QRect(ring->mapTo(page, QPoint()), ring->size())));
        for (QPushButton *segment : page->findChildren<QPushButton *>()) {
            if (segment->isVisible() && (segment->text() == QStringLiteral("番茄钟") || segment->text() == QStringLiteral("正计时"))) {
                // Whole: as wide as its text asks, and not cut by the title area it sits in.
                EXPECT_GE(segment->width(), segment->sizeHint().width()) << segment->text().toStdString();
                EXPECT_EQ(segment->visibleRegion().boundingRect(), segment->rect()) << segment->text().toStdString();
                EXPECT_LE(segment->mapTo(page, QPoint(segment->width(), 0)).x(), page->width() - 136);
            }
        }
        EXPECT_TRUE(page->historyPanelShown());
        // Nothing of it (the history beside it included, signed in or not) asks the window to be
        // taller than it is.
        EXPECT_LE(page->minimumSizeHint().height(), size.height());
        delete page;
    }
}

// A window in the small width class (narrower than 768, on a small screen) reaches the statistics
// from the focus page's title bar while the timer is stopped; in landscape the ring gives way to
// the time alone. Wider windows reach the statistics from the side rail instead.
TEST_F(TomatoPageTest, SmallWindowsReachTheStatistics)
{
    const struct
    {
        QSize size;
        bool statistics;
        bool textOnly;
        bool historyPanel;
    } cases[] = {
        { QSize(700, 900), true, false, false },
        { QSize(740, 520), true, true, true },
        { QSize(1280, 800), false, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        openWindow(c.size.width(), c.size.height());
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *nav = new Navigator(RouteTable::routes(), window);
        layout->addWidget(nav);
        PackageUtil::setGlobalContext(nav);
        nav->go(QStringLiteral("/aboutPage"));
        settle();
        auto *page = new TomatoPage(window);
        page->resize(window->size());
        page->show();
        settle();
        EXPECT_EQ(page->statisticsButtonShown(), c.statistics);
        EXPECT_EQ(page->ring()->textOnly(), c.textOnly);
        EXPECT_EQ(page->historyPanelShown(), c.historyPanel);
        EXPECT_LE(QFontMetricsF(page->ring()->timeFont()).horizontalAdvance(page->ring()->timeText()),
            page->ring()->timeRoom());
        if (c.statistics) {
            page->pressMain();
            EXPECT_FALSE(page->statisticsButtonShown());
            page->pressStop();
            ASSERT_TRUE(page->statisticsButtonShown());
            auto *button = page->findChild<QToolButton *>(QStringLiteral("focusStatistics"));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            ASSERT_NE(nav->currentPage(), nullptr);
            EXPECT_EQ(nav->currentPage()->objectName(), QStringLiteral("StatisticsSettingPage"));
        }
        PackageUtil::setGlobalContext(nullptr);
        delete page;
        delete nav;
        delete layout;
    }
}

// A page hidden while the window changed its width class (another tab showed) is laid out for
// the window it comes back to, though its own size did not change: the statistics button of the
// small class goes and the history panel of the wider ones returns.
TEST_F(TomatoPageTest, PageShownAgainFollowsTheWindowsNewWidthClass)
{
    openWindow(700, 800);
    auto *page = new TomatoPage(window);
    page->resize(700, 800);
    page->show();
    settle();
    ASSERT_TRUE(page->statisticsButtonShown());
    ASSERT_FALSE(page->historyPanelShown());
    page->hide();
    window->resize(1280, 800);
    settle();
    page->show();
    settle();
    EXPECT_FALSE(page->statisticsButtonShown());
    EXPECT_TRUE(page->historyPanelShown());
    delete page;
}

} // namespace tarnwick::test
