#include "FocusTestSupport.h"

#include "core/focus/WhiteNoise.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The loop player's calls as texts.
class RecordingLoopPlayer : public LoopPlayer
{
public:
    explicit RecordingLoopPlayer(QStringList *calls)
        : m_calls(calls)
    {
    }
    void play(const QString &assetPath) override { m_calls->append(QStringLiteral("play ") + assetPath); }
    void stop() override { m_calls->append(QStringLiteral("stop")); }

private:
    QStringList *m_calls;
};

class WhiteNoiseTest : public FocusTest
{
protected:
    void SetUp() override
    {
        FocusTest::SetUp();
        QCoro::waitFor(SpUtil::remove(WhiteNoiseNotifier::kIndexKey));
        AudioManager::setPlayerFactory([this] { return std::make_unique<RecordingLoopPlayer>(&calls); });
    }
    void TearDown() override
    {
        AudioManager::setPlayerFactory({});
        FocusTest::TearDown();
    }
    TomatoController &wired()
    {
        TomatoController &timer = controller();
        connectWhiteNoise(timer, noise, audio);
        return timer;
    }

    QStringList calls;
    WhiteNoiseNotifier &noise = globalProviderContainer().read(whiteNoiseProvider);
    AudioManager &audio = globalProviderContainer().read(audioManagerProvider);
};

} // namespace

// Every run starts silent, so a work period plays nothing until a loop is picked; then it plays in
// running work periods only: pausing and the switch to a rest stop it, resuming and the next work
// period start it again.
TEST_F(WhiteNoiseTest, LoopFollowsRunningWorkPeriods)
{
    const QString forest = QStringLiteral("play assets/sounds/white_noise_4_forest.wav");
    TomatoController &timer = wired();
    timer.start();
    EXPECT_EQ(calls, QStringList {});
    noise.updateIndex(2);
    noise.updateSilentState(false);
    timer.openWhiteNoise();
    EXPECT_EQ(calls, QStringList { forest });
    EXPECT_TRUE(audio.value().playing);
    EXPECT_EQ(SpUtil::getInt(WhiteNoiseNotifier::kIndexKey, -1), 2);

    timer.pause();
    EXPECT_FALSE(audio.value().playing);
    EXPECT_EQ(audio.value().noise->name, QStringLiteral("森林"));
    timer.resume();
    calls.clear();
    timer.switchToRestAndReset();
    clock->advance(100);
    EXPECT_EQ(calls, QStringList { QStringLiteral("stop") });
    clock->advance(300 * 1000 + 100);
    EXPECT_EQ(calls.last(), forest);
    EXPECT_EQ(timer.value().phase, TomatoPhase::working);
}

// A stored index outside the ten loops reads as the first; the choice is kept, silence is not.
TEST_F(WhiteNoiseTest, StoredIndexIsCheckedAndSilenceIsNotKept)
{
    EXPECT_EQ(WhiteNoise::all().size(), 10);
    for (const qint64 stored : { -1LL, 10LL, 99LL }) {
        QCoro::waitFor(SpUtil::putInt(WhiteNoiseNotifier::kIndexKey, stored));
        EXPECT_EQ(WhiteNoiseNotifier().value().currentIndex, 0) << stored;
    }
    QCoro::waitFor(SpUtil::putInt(WhiteNoiseNotifier::kIndexKey, 9));
    const WhiteNoiseNotifier fresh;
    EXPECT_EQ(fresh.value().currentIndex, 9);
    EXPECT_TRUE(fresh.value().isSilent);
}
