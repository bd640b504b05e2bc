#include "FocusTestSupport.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

constexpr qint64 kWork = 1500;
constexpr qint64 kRest = 300;

struct RestoreCase
{
    const char *name;
    qint64 phase;
    qint64 running;
    qint64 elapsed;
    qint64 type;
    qint64 agoSeconds;
    TomatoRunningState expectState;
    TomatoPhase expectPhase;
    qint64 expectElapsed;
    // Seconds of the record the restore makes, 0 for none.
    qint64 expectRecorded;
};

} // namespace

// A saved period comes back as the time away allows: paused unchanged, running with the time
// away added, finished ones ended (a work period recorded with exactly its length), up to four
// hours of absence counted and more not, and damaged keys restoring nothing.
TEST_F(FocusTest, RestoreTable)
{
    const RestoreCase cases[] = {
        { "paused", 0, 1, 300, 0, 36000, TomatoRunningState::paused, TomatoPhase::working, 300, 0 },
        { "running under the length", 0, 0, 300, 0, 600, TomatoRunningState::running, TomatoPhase::working,
            900, 0 },
        { "running over the length", 0, 0, 900, 0, 10800, TomatoRunningState::stopped, TomatoPhase::resting,
            0, kWork },
        { "count-up, gap of 14400 s counts", 0, 0, 100, 1, 14400, TomatoRunningState::running,
            TomatoPhase::working, 14500, 0 },
        { "count-up, gap of 14401 s does not", 0, 0, 100, 1, 14401, TomatoRunningState::running,
            TomatoPhase::working, 100, 0 },
        { "count-down, gap of 14401 s does not", 0, 0, 100, 0, 14401, TomatoRunningState::running,
            TomatoPhase::working, 100, 0 },
        { "rest that finished", 1, 0, 200, 0, 200, TomatoRunningState::stopped, TomatoPhase::working, 0, 0 },
        { "rest still running", 1, 0, 100, 0, 100, TomatoRunningState::running, TomatoPhase::resting, 200,
            0 },
        { "bad phase", 2, 0, 100, 0, 10, TomatoRunningState::stopped, TomatoPhase::working, 0, 0 },
        { "bad running state", 0, 3, 100, 0, 10, TomatoRunningState::stopped, TomatoPhase::working, 0, 0 },
    };
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearTimerKeys();
        records.clear();
        saveRun(c.phase, c.running, c.elapsed, c.type, c.agoSeconds * 1000);
        const qint64 savedStart = savedField(QStringLiteral("startTime"));
        m_controller.reset();
        // The restore is done when the controller exists: no event-loop turn in between.
        EXPECT_EQ(state().runningState, c.expectState);
        EXPECT_EQ(state().phase, c.expectPhase);
        EXPECT_EQ(state().elapsed, c.expectElapsed);
        ASSERT_TRUE(settleRecords());
        if (c.expectRecorded) {
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records[0],
                (RecordedPeriod { savedStart + c.expectRecorded * 1000, savedStart, c.expectRecorded,
                    TomatoType::tomato }));
        } else {
            EXPECT_TRUE(records.isEmpty());
        }
        if (c.expectState == TomatoRunningState::running) {
            EXPECT_EQ(state().startTime, clock->nowMs() - c.expectElapsed * 1000);
        }
        // A finished period leaves a stopped state behind, so the next start finds nothing to record.
        if (c.expectRecorded) {
            m_controller.reset();
            records.clear();
            EXPECT_TRUE(state().isStopped());
            ASSERT_TRUE(settleRecords());
            EXPECT_TRUE(records.isEmpty());
        }
    }
}

// Nothing saved: stopped, a work period, the remembered type.
TEST_F(FocusTest, FreshStartUsesTheRememberedType)
{
    EXPECT_TRUE(state().isStopped());
    EXPECT_EQ(state().type, TomatoType::tomato);
    EXPECT_EQ(state().workDuration, kWork);
    controller().setTimerType(TomatoType::forward);
    m_controller.reset();
    EXPECT_EQ(state().type, TomatoType::forward);
    EXPECT_TRUE(state().isStopped());
}

// A work period of 59 s is not recorded (with a warning); 60 s is, whether it ends by the stop
// button, the skip to rest or the count-up's restart.
TEST_F(FocusTest, SixtySecondBoundaryForStopSkipAndReset)
{
    enum class Ending { stop, skip, reset };
    const struct
    {
        Ending ending;
        qint64 seconds;
        bool recorded;
    } cases[] = {
        { Ending::stop, 59, false },
        { Ending::stop, 60, true },
        { Ending::skip, 59, false },
        { Ending::skip, 60, true },
        { Ending::reset, 59, false },
        { Ending::reset, 60, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.ending) << " at " << c.seconds);
        clearTimerKeys();
        m_controller.reset();
        records.clear();
        toasts.clear();
        controller().setTimerType(c.ending == Ending::reset ? TomatoType::forward : TomatoType::tomato);
        controller().start();
        const qint64 start = clock->nowMs();
        clock->advance(c.seconds * 1000);
        EXPECT_EQ(state().elapsed, c.seconds);
        switch (c.ending) {
        case Ending::stop:
            controller().stopAndSwitchToWork();
            break;
        case Ending::skip:
            controller().switchToRestAndReset();
            break;
        case Ending::reset:
            controller().reset();
            break;
        }
        ASSERT_TRUE(settleRecords());
        if (c.recorded) {
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records[0].seconds, c.seconds);
            EXPECT_EQ(records[0].startTime, start);
            EXPECT_EQ(records[0].endTime, start + c.seconds * 1000);
            EXPECT_EQ(records[0].type, c.ending == Ending::reset ? TomatoType::forward : TomatoType::tomato);
            EXPECT_TRUE(toastTexts().isEmpty());
        } else {
            EXPECT_TRUE(records.isEmpty());
            EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("小于1分钟不记录") });
        }
    }
}

// A 25-minute count-down runs to its end, is recorded with its length, rings, and the rest starts
// 100 ms later; the rest's end rings its own sound and work starts again. Stopping a rest records
// nothing.
TEST_F(FocusTest, CountDownCyclesWorkAndRest)
{
    controller().start();
    const qint64 start = clock->nowMs();
    clock->advance(kWork * 1000);
    ASSERT_TRUE(settleRecords());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0], (RecordedPeriod { start + kWork * 1000, start, kWork, TomatoType::tomato }));
    EXPECT_EQ(sounds, QStringList { QStringLiteral("work") });
    EXPECT_TRUE(state().isStopped());
    EXPECT_EQ(state().phase, TomatoPhase::resting);
    clock->advance(100);
    EXPECT_EQ(state().runningState, TomatoRunningState::running);
    EXPECT_EQ(state().phase, TomatoPhase::resting);
    clock->advance(kRest * 1000 + 100);
    EXPECT_EQ(state().phase, TomatoPhase::working);
    EXPECT_EQ(state().runningState, TomatoRunningState::running);
    EXPECT_EQ(sounds, (QStringList { QStringLiteral("work"), QStringLiteral("rest") }));
    controller().switchToRestAndReset();
    clock->advance(100);
    clock->advance(10000);
    controller().stopAndSwitchToWork();
    ASSERT_TRUE(settleRecords());
    EXPECT_EQ(records.size(), 1);
    EXPECT_EQ(state().phase, TomatoPhase::working);
    EXPECT_TRUE(state().isStopped());
    // The stop cleared the saved period.
    EXPECT_EQ(savedField(QStringLiteral("runningState")), -1);
}

// Turning the ring setting off silences both end sounds.
TEST_F(FocusTest, RingSettingSilencesEndSounds)
{
    globalProviderContainer().read(tomatoSettingProvider).saveTomatoRingWhenFinish(false);
    controller().start();
    clock->advance((kWork + kRest) * 1000 + 200);
    ASSERT_TRUE(settleRecords());
    EXPECT_EQ(records.size(), 1);
    EXPECT_TRUE(sounds.isEmpty());
}

// Held-back ticks (the machine slept past the end of a work period) record the period's length
// ending at its end, not the sleep; stopping a running count-down after such a sleep does the same.
TEST_F(FocusTest, SleepPastTheEndIsNotFocus)
{
    controller().start();
    const qint64 start = clock->nowMs();
    clock->advance(60000);
    clock->jumpTo(start + 3 * 3600 * 1000);
    clock->advance(1000);
    ASSERT_TRUE(settleRecords());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0], (RecordedPeriod { start + kWork * 1000, start, kWork, TomatoType::tomato }));

    TomatoState running;
    running.startTime = 1000;
    running.runningState = TomatoRunningState::running;
    EXPECT_EQ(TomatoController::resolveTomatoStopFocusSnapshot(1000 + 3 * 3600 * 1000, running),
        (TomatoStopFocusSnapshot { kWork, 1000 + kWork * 1000 }));
    EXPECT_EQ(TomatoController::resolveTomatoStopFocusSnapshot(1000 + 600 * 1000 + 499, running),
        (TomatoStopFocusSnapshot { 600, 1000 + 600 * 1000 + 499 }));
    // A count-up has no length to cap at.
    running.type = TomatoType::forward;
    EXPECT_EQ(TomatoController::resolveTomatoStopFocusSnapshot(1000 + 20000 * 1000, running),
        (TomatoStopFocusSnapshot { 20000, 1000 + 20000 * 1000 }));
}

// Ten paused minutes add nothing: the record spans the focus seconds only, and stopping while
// paused records the paused count ending at start + elapsed.
TEST_F(FocusTest, PausedTimeNeverCounts)
{
    controller().start();
    clock->advance(120000);
    controller().pause();
    EXPECT_EQ(state().runningState, TomatoRunningState::paused);
    clock->advance(600000);
    EXPECT_EQ(state().elapsed, 120);
    controller().resume();
    clock->advance(30000);
    EXPECT_EQ(state().elapsed, 150);
    controller().pause();
    controller().stopAndSwitchToWork();
    ASSERT_TRUE(settleRecords());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].seconds, 150);
    EXPECT_EQ(records[0].endTime - records[0].startTime, 150 * 1000);
}

// Every tick leaves the whole running state in the store, and a new controller (the next start of
// the application) takes the period over from there; during the 100 ms between two periods the
// store holds the stopped state with the next phase.
TEST_F(FocusTest, SavedStateFollowsEveryTick)
{
    controller().start();
    clock->advance(5000);
    EXPECT_EQ(savedField(QStringLiteral("runningState")), 0);
    EXPECT_EQ(savedField(QStringLiteral("elapsed")), 5);
    EXPECT_EQ(savedField(QStringLiteral("lastSaveTime")), clock->nowMs());
    m_controller.reset();
    clock->advance(2000);
    EXPECT_EQ(state().runningState, TomatoRunningState::running);
    EXPECT_EQ(state().elapsed, 7);

    controller().switchToRestAndReset();
    EXPECT_EQ(savedField(QStringLiteral("runningState")), 2);
    EXPECT_EQ(savedField(QStringLiteral("phase")), 1);
}

// A changed work length applies to the running count-down, which goes on from its saved count;
// if the count already reaches the new length the period ends and is recorded with it.
TEST_F(FocusTest, LengthChangeAppliesToTheRunningPeriod)
{
    globalProviderContainer().read(tomatoSettingProvider).saveTomatoWorkLength(30);
    controller().start();
    clock->advance(26 * 60 * 1000);
    EXPECT_EQ(state().runningState, TomatoRunningState::running);
    globalProviderContainer().read(tomatoSettingProvider).saveTomatoWorkLength(25);
    EXPECT_TRUE(state().isStopped());
    EXPECT_EQ(state().phase, TomatoPhase::resting);
    ASSERT_TRUE(settleRecords());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].seconds, kWork);

    globalProviderContainer().read(tomatoSettingProvider).saveTomatoWorkLength(45);
    EXPECT_EQ(state().workDuration, 45 * 60);
}

// Stored lengths the settings do not offer (a 0 would flip work and rest every second) read as the
// defaults; offered ones are kept, and a save of an unoffered length is refused.
TEST_F(FocusTest, OutOfRangeLengthsFallBackToDefaults)
{
    const struct
    {
        qint64 work;
        qint64 rest;
        qint64 expectWork;
        qint64 expectRest;
    } cases[] = { { 0, 0, 25, 5 }, { 90, 30, 90, 30 }, { 27, -5, 25, 5 }, { 100000, 10, 25, 10 } };
    for (const auto &c : cases) {
        putInt(TomatoSettingState::kWorkLength, c.work);
        putInt(TomatoSettingState::kRestLength, c.rest);
        const TomatoSettingState s = TomatoSettingState::load();
        EXPECT_EQ(s.tomatoWorkLength, c.expectWork) << c.work;
        EXPECT_EQ(s.tomatoRestLength, c.expectRest) << c.rest;
    }
    TomatoSettingNotifier notifier;
    notifier.saveTomatoWorkLength(0);
    EXPECT_EQ(notifier.value().tomatoWorkLength, 25);
    notifier.saveTomatoWorkLength(90);
    EXPECT_EQ(notifier.value().tomatoWorkLength, 90);
    EXPECT_EQ(SpUtil::getInt(TomatoSettingState::kWorkLength, 0), 90);
}
