#include "../toolkit/ToolkitTestSupport.h"

#include "core/focus/TomatoController.h"
#include "core/focus/WhiteNoise.h"
#include "ui/focus/TomatoPage.h"
#include "ui/focus/WhiteNoiseLoopPlayer.h"
#include "ui/focus/WhiteNoiseWidget.h"

#include <QFile>
#include <QVariantAnimation>

namespace tarnwick::test {
namespace {

// What the loop player was asked to do, in order.
struct RecordedLoops
{
    QStringList calls;
};

class RecordingLoopPlayer : public LoopPlayer
{
public:
    explicit RecordingLoopPlayer(RecordedLoops &log)
        : m_log(log)
    {
    }
    void play(const QString &assetPath) override { m_log.calls.append(QStringLiteral("play ") + assetPath); }
    void stop() override { m_log.calls.append(QStringLiteral("stop")); }

private:
    RecordedLoops &m_log;
};

class WhiteNoiseWidgetTest : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        AudioManager::setPlayerFactory([this] { return std::make_unique<RecordingLoopPlayer>(loops); });
    }
    void TearDown() override
    {
        AudioManager::setPlayerFactory({});
        ToolkitFixture::TearDown();
    }
    TomatoPage *showPage()
    {
        auto *page = new TomatoPage(window);
        page->resize(window->size());
        page->show();
        settle();
        return page;
    }
    TomatoController &timer() { return globalProviderContainer().read(tomatoTimerControllerProvider); }
    QString lastCall() const { return loops.calls.isEmpty() ? QString() : loops.calls.last(); }

    RecordedLoops loops;
};

} // namespace

// The control replaces the settings button while a period runs or is paused. It starts silent
// each run; picking "森林" in a running work period plays its loop at once, stores the choice
// and turns the cover; a pause stops both, a resume starts both, silence stops the loop.
TEST_F(WhiteNoiseWidgetTest, PickingANoisePlaysItInARunningWorkPeriod)
{
    SpUtil::saveData<qint64>(WhiteNoiseNotifier::kIndexKey, 7);
    TomatoPage *page = showPage();
    EXPECT_FALSE(page->whiteNoiseShown());
    timer().start();
    settle();
    ASSERT_TRUE(page->whiteNoiseShown());
    WhiteNoiseWidget *control = page->whiteNoise();
    EXPECT_FALSE(control->coverShown());
    EXPECT_FALSE(control->turning());

    control->choose(3);
    EXPECT_EQ(lastCall(), QStringLiteral("play assets/sounds/white_noise_4_forest.wav"));
    EXPECT_EQ(SpUtil::getInt(WhiteNoiseNotifier::kIndexKey, -1), 2);
    EXPECT_TRUE(control->coverShown());
    EXPECT_TRUE(control->turning());

    timer().pause();
    EXPECT_EQ(lastCall(), QStringLiteral("stop"));
    EXPECT_FALSE(control->turning());
    EXPECT_TRUE(control->coverShown());
    timer().resume();
    EXPECT_EQ(lastCall(), QStringLiteral("play assets/sounds/white_noise_4_forest.wav"));
    EXPECT_TRUE(control->turning());

    // A rest period plays nothing; the next work period plays the loop again.
    timer().switchToRestAndReset();
    clock->advance(100);
    EXPECT_EQ(lastCall(), QStringLiteral("stop"));
    timer().switchToWorkAndReset();
    clock->advance(100);
    EXPECT_EQ(lastCall(), QStringLiteral("play assets/sounds/white_noise_4_forest.wav"));

    control->choose(0);
    EXPECT_EQ(lastCall(), QStringLiteral("stop"));
    EXPECT_FALSE(control->coverShown());
    timer().stopAndSwitchToWork();
    settle();
    EXPECT_FALSE(page->whiteNoiseShown());
}

// A noise picked while paused shows its cover standing still and starts with the resume.
TEST_F(WhiteNoiseWidgetTest, ANoisePickedWhilePausedStartsWithTheResume)
{
    TomatoPage *page = showPage();
    timer().start();
    timer().pause();
    settle();
    loops.calls.clear();
    page->whiteNoise()->choose(1);
    EXPECT_TRUE(loops.calls.isEmpty());
    EXPECT_TRUE(page->whiteNoise()->coverShown());
    EXPECT_FALSE(page->whiteNoise()->turning());
    timer().resume();
    EXPECT_EQ(lastCall(), QStringLiteral("play assets/sounds/white_noise_1_rain.wav"));
}

// Silence taken back before its fade has run ends on the noise's cover, not on the no-sound
// icon the fade was heading for.
TEST_F(WhiteNoiseWidgetTest, SilenceTakenBackDuringItsFadeEndsOnTheCover)
{
    TomatoPage *page = showPage();
    timer().start();
    settle();
    WhiteNoiseWidget *control = page->whiteNoise();
    QVariantAnimation *fade = nullptr;
    for (auto *a : control->findChildren<QVariantAnimation *>()) {
        fade = a->loopCount() == 1 ? a : fade;
    }
    ASSERT_NE(fade, nullptr);
    control->choose(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fade->state() == QAbstractAnimation::Stopped; }, 5000));
    ASSERT_EQ(control->coverOpacity(), 1.0);

    control->choose(0);
    control->choose(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fade->state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_TRUE(control->coverShown());
    EXPECT_EQ(control->coverOpacity(), 1.0);
    timer().stopAndSwitchToWork();
}

// Every loop of the list is in the resources as a WAV file under 1 MB, and the media player
// loads it and plays without an audio device (silently) and stops again.
TEST_F(WhiteNoiseWidgetTest, EveryLoopIsBundledAndPlayable)
{
    WhiteNoiseLoopPlayer player;
    for (const WhiteNoise &noise : WhiteNoise::all()) {
        QFile file(QStringLiteral(":/") + noise.asset.mid(QStringLiteral("assets/").size()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << noise.asset.toStdString();
        EXPECT_LT(file.size(), 1024 * 1024) << noise.asset.toStdString();
        const QByteArray head = file.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << noise.asset.toStdString();
    }
    player.play(WhiteNoise::all().at(9).asset);
    EXPECT_EQ(player.source(), QStringLiteral("qrc:/sounds/white_noise_11_universe.wav"));
    player.stop();
    settle();
    EXPECT_FALSE(player.isPlaying());
}

} // namespace tarnwick::test
