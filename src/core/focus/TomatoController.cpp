/*
 * Runs the focus timer: work and rest periods that count down and follow one another, or count up
 * until stopped. A running period is defined by its start time; ticks derive the elapsed seconds
 * from the clock, and pausing freezes them. Changes of state are written to local storage, from
 * which the constructor and rebuild() pick the period up again. Stopping a work period that is
 * long enough queues a record request, which is saved first, then sent, and dropped from the queue
 * once stored. White noise and the end sounds are reached through replaceable functions.
 */
#include "core/focus/TomatoController.h"

#include "core/base/LogUtil.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/focus/RestMessageNotifier.h"
#include "core/focus/TomatoOperations.h"
#include "core/focus/TomatoSetting.h"
#include "core/focus/WhiteNoise.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/MediaUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tarnwick {

namespace {

qint64 nowMsOfClock()
{
    return Clock::instance().nowMs();
}

// The saved period as stored; what is missing reads as its default (a stopped timer).
struct SavedTomatoState
{
    qint64 startTime = 0;
    qint64 phase = 0;
    qint64 type = 0;
    // 2 is the value restoreStateFromLocal takes as stopped, so an absent or unreadable entry
    // starts no timer.
    qint64 runningState = 2;
    qint64 elapsed = 0;
    qint64 sequence = 0;
    qint64 lastSaveTime = 0;
    QList<FocusRecordRequest> pending;
};

// Integers are kept as decimal text so that 64-bit values survive exactly; small ones may come as
// numbers.
qint64 savedInteger(const QJsonObject &object, const QString &key, qint64 fallback)
{
    const QJsonValue v = object.value(key);
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        // Text that is not a whole decimal number gives the fallback rather than the 0 that
        // toLongLong returns on failure.
        return ok ? n : fallback;
    }
    if (v.isDouble()) {
        return v.toInteger(fallback);
    }
    return fallback;
}

SavedTomatoState readSavedState()
{
    SavedTomatoState saved;
    const QString text = SpUtil::getString(TomatoController::kSavedState, QString());
    if (text.isEmpty()) {
        return saved;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        LogUtil::e(QStringLiteral("focus timer: saved period unreadable"));
        return saved;
    }
    const QJsonObject o = doc.object();
    saved.startTime = savedInteger(o, QStringLiteral("startTime"), saved.startTime);
    saved.phase = savedInteger(o, QStringLiteral("phase"), saved.phase);
    saved.type = savedInteger(o, QStringLiteral("type"), saved.type);
    saved.runningState = savedInteger(o, QStringLiteral("runningState"), saved.runningState);
    saved.elapsed = savedInteger(o, QStringLiteral("elapsed"), saved.elapsed);
    saved.sequence = savedInteger(o, QStringLiteral("sequence"), saved.sequence);
    saved.lastSaveTime = savedInteger(o, QStringLiteral("lastSaveTime"), saved.lastSaveTime);
    for (const QJsonValue &v : o.value(QStringLiteral("pending")).toArray()) {
        const QJsonObject r = v.toObject();
        FocusRecordRequest request;
        request.tomatoIndexId = r.value(QStringLiteral("tomatoIndexId")).toString();
        request.todoIndexId = r.value(QStringLiteral("todoIndexId")).toString();
        request.endTime = savedInteger(r, QStringLiteral("endTime"), 0);
        request.startTime = savedInteger(r, QStringLiteral("startTime"), 0);
        request.focusSeconds = savedInteger(r, QStringLiteral("focusSeconds"), 0);
        request.type = tomatoTypeFromPosition(savedInteger(r, QStringLiteral("type"), 0));
        // Without its id a request could not be asked for twice safely.
        if (!request.tomatoIndexId.isEmpty()) {
            saved.pending.append(request);
        }
    }
    return saved;
}

QJsonArray pendingJson(const QList<FocusRecordRequest> &pending)
{
    QJsonArray out;
    for (const FocusRecordRequest &r : pending) {
        // Times and seconds go out as text and the type as a number; savedInteger reads both
        // forms.
        out.append(QJsonObject { { QStringLiteral("tomatoIndexId"), r.tomatoIndexId },
            { QStringLiteral("todoIndexId"), r.todoIndexId },
            { QStringLiteral("endTime"), QString::number(r.endTime) },
            { QStringLiteral("startTime"), QString::number(r.startTime) },
            { QStringLiteral("focusSeconds"), QString::number(r.focusSeconds) },
            { QStringLiteral("type"), static_cast<qint64>(r.type) } });
    }
    return out;
}

QCoro::Task<void> removeSavedTomatoState()
{
    co_await SpUtil::remove(TomatoController::kSavedState);
}

} // namespace

const Provider<TomatoController> tomatoTimerControllerProvider { [](ProviderContainer &c) {
    auto controller
        = std::make_unique<TomatoController>(c.read(tomatoSettingProvider), c.read(restMessageProvider));
    // The constructor has already restored a saved period by now, so openWhiteNoise finds no hook
    // during that first restore.
    connectWhiteNoise(*controller, c.read(whiteNoiseProvider), c.read(audioManagerProvider));
    return controller;
} };

void connectWhiteNoise(TomatoController &controller, WhiteNoiseNotifier &noise, AudioManager &audio)
{
    // The hooks keep this pointer and the two references, so the notifier and the audio manager
    // must stay alive as long as the hooks can be called.
    TomatoController *timer = &controller;
    controller.setWhiteNoiseHooks(
        [timer, &noise, &audio] {
            const TomatoState &s = timer->value();
            // Only a running work period plays a loop, and only once the user picked one this run.
            if (s.phase == TomatoPhase::working && s.runningState == TomatoRunningState::running
                && !noise.value().isSilent) {
                audio.updateWhiteNoiseState(true, WhiteNoise::all().at(noise.value().currentIndex));
            }
        },
        [&noise, &audio] {
            audio.updateWhiteNoiseState(false, WhiteNoise::all().at(noise.value().currentIndex));
        });
}

TomatoController::TomatoController(
    TomatoSettingNotifier &settings, RestMessageNotifier &restMessage, RecordFn record, SoundFn sound)
    : m_settings(settings)
    , m_restMessage(restMessage)
    , m_record(std::move(record))
    , m_sound(std::move(sound))
{
    // An empty function selects the real service. The container is read when a record is made, not
    // here, so constructing the controller does not need the operations provider.
    if (!m_record) {
        m_record = [](FocusRecordRequest request) {
            return globalProviderContainer().read(tomatoOperationsProvider).record(std::move(request));
        };
    }
    if (!m_sound) {
        m_sound = [](bool workEnd) {
            if (workEnd) {
                MediaUtil::playTomatoEndAudio();
            } else {
                MediaUtil::playRestEndAudio();
            }
        };
    }
    m_ticker.setInterval(kTickMs);
    QObject::connect(&m_ticker, &ClockTimer::timeout, this, [this] { tick(); });
    // Set before initialState(), which computes the durations from them. They also serve as the
    // last seen lengths for the change handler below.
    m_workMinutes = m_settings.value().tomatoWorkLength;
    m_restMinutes = m_settings.value().tomatoRestLength;
    QObject::connect(&m_settings, &NotifierBase::changed, this, [this] {
        const TomatoSettingState &s = m_settings.value();
        // The settings signal covers other settings too; without this comparison a change of the
        // ring option, for one, would rebuild the timer.
        if (s.tomatoWorkLength != m_workMinutes || s.tomatoRestLength != m_restMinutes) {
            m_workMinutes = s.tomatoWorkLength;
            m_restMinutes = s.tomatoRestLength;
            rebuild();
        }
    });
    set(initialState());
    restoreFromLocal();
}

TomatoController::~TomatoController()
{
    // A start still scheduled must not fire into a destroyed controller.
    cancelPendingStart();
}

TomatoState TomatoController::initialState() const
{
    TomatoState s;
    s.type = tomatoTypeFromPosition(SpUtil::getInt(kDefaultType, 0));
    s.workDuration = m_workMinutes * 60;
    s.restDuration = m_restMinutes * 60;
    return s;
}

// Applies new lengths by starting from the initial state and reading the saved period again, so a
// running period continues under the new lengths. This relies on the saved entry being current,
// which the save in each running tick provides.
void TomatoController::rebuild()
{
    cancelTimer();
    cancelPendingStart();
    set(initialState());
    restoreFromLocal();
}

qint64 TomatoController::roundedSeconds(qint64 fromMs, qint64 toMs)
{
    // Rounds to the nearest second, halves away from zero: 1499 ms gives 1, 1500 ms gives 2. The
    // result is negative when the clock was set back, so callers clamp it to 0.
    return static_cast<qint64>(std::llround(static_cast<double>(toMs - fromMs) / 1000.0));
}

TomatoStopFocusSnapshot TomatoController::resolveTomatoStopFocusSnapshot(
    qint64 nowMs, const TomatoState &state)
{
    // A paused period ends where it was paused, not now: paused after 600 s and stopped an hour
    // later, it yields 600 s and an end 600 s after its start.
    if (state.runningState == TomatoRunningState::paused) {
        const qint64 seconds = std::max<qint64>(0, state.elapsed);
        return { seconds, state.startTime + seconds * 1000 };
    }
    const qint64 seconds = std::max<qint64>(0, roundedSeconds(state.startTime, nowMs));
    const qint64 length = state.currentMaxLength();
    if (state.type == TomatoType::tomato && length > 0 && seconds > length) {
        // Time past the end of a count-down (held-back ticks while the machine slept) is not focus.
        return { length, state.startTime + length * 1000 };
    }
    return { seconds, nowMs };
}

void TomatoController::setWhiteNoiseHooks(std::function<void()> open, std::function<void()> close)
{
    m_openNoise = std::move(open);
    m_closeNoise = std::move(close);
}

void TomatoController::openWhiteNoise()
{
    if (m_openNoise) {
        m_openNoise();
    }
}

void TomatoController::closeWhiteNoise()
{
    if (m_closeNoise) {
        m_closeNoise();
    }
}

void TomatoController::startTimer()
{
    m_ticker.start();
}

void TomatoController::cancelTimer()
{
    m_ticker.stop();
}

void TomatoController::cancelPendingStart()
{
    // 0 means that no start is scheduled.
    if (m_pendingStart != 0) {
        Clock::instance().cancel(m_pendingStart);
        m_pendingStart = 0;
    }
}

// Deletes the saved entry only when the timer is stopped, no record request is waiting and no
// start is scheduled. Deleting it with requests in the queue would lose the ones kept for another
// attempt.
QCoro::Task<void> TomatoController::saveOrClear()
{
    // Between the two periods of a switch the stopped state with the next phase is kept.
    if (value().isStopped() && m_pending.isEmpty() && m_pendingStart == 0) {
        return removeSavedTomatoState();
    }
    return save();
}

QCoro::Task<void> TomatoController::save()
{
    // The text is built from the state at the time of the call, so the state must be updated
    // before saving. The time of writing goes along as lastSaveTime, from which a restore works
    // out how long the application was closed.
    const TomatoState &s = value();
    QJsonObject saved {
        { QStringLiteral("startTime"), QString::number(s.startTime) },
        { QStringLiteral("phase"), static_cast<qint64>(s.phase) },
        { QStringLiteral("type"), static_cast<qint64>(s.type) },
        { QStringLiteral("runningState"), static_cast<qint64>(s.runningState) },
        { QStringLiteral("elapsed"), QString::number(s.elapsed) },
        { QStringLiteral("sequence"), QString::number(s.sequence) },
        { QStringLiteral("lastSaveTime"), QString::number(nowMsOfClock()) },
    };
    if (!m_pending.isEmpty()) {
        saved.insert(QStringLiteral("pending"), pendingJson(m_pending));
    }
    return SpUtil::putString(kSavedState, QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact)));
}

QCoro::Task<void> TomatoController::countStep()
{
    update([](TomatoState s) {
        ++s.sequence;
        return s;
    });
    return save();
}

FocusRecordRequest TomatoController::newRequest(
    qint64 endTime, qint64 startTime, qint64 seconds, TomatoType type) const
{
    return { GenerateUtil::generateIndexId(), globalProviderContainer().read(currentFocusTodoIndexIdProvider).value(),
        endTime, startTime, seconds, type };
}

// Both parameters are taken by value because the coroutine outlives its caller's arguments. `self`
// must be alive on entry, as it is used at once; after each wait it may have become null and is
// checked again.
QCoro::Task<void> storeFocusRecord(QPointer<TomatoController> self, FocusRecordRequest request)
{
    // The request is among the pending ones: this save holds it.
    QCoro::Task<void> written = self->save();
    co_await written;
    // Gone (the process ends): the request waits in the saved state for the next start.
    if (!self) {
        co_return;
    }
    // A failure leaves the request in m_pending and in the saved entry, and the next restore asks
    // for it again.
    try {
        QCoro::Task<void> recording = self->m_record(request);
        co_await recording;
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("focus timer: record not stored, kept for the next start: %1")
                       .arg(QString::fromUtf8(e.what())));
        co_return;
    } catch (...) {
        LogUtil::e(QStringLiteral("focus timer: record not stored, kept for the next start"));
        co_return;
    }
    // Nothing is removed when another attempt at the same request has already finished, for
    // instance after rebuild() asked again; the write is then skipped. Otherwise the entry is
    // rewritten without the request, or deleted if nothing else needs it.
    if (self && self->m_pending.removeAll(request) > 0) {
        self->saveOrClear();
    }
}

// The request must already be in m_pending, since the save that comes first takes it from there.
// The returned task is dropped; the coroutine goes on by itself and handles its own errors.
void TomatoController::recordWhenSaved(FocusRecordRequest request)
{
    storeFocusRecord(QPointer<TomatoController>(this), std::move(request));
}

void TomatoController::start()
{
    // A start by hand during the pause between periods replaces the scheduled one, which would
    // otherwise reset the start time a moment later.
    cancelPendingStart();
    const qint64 now = nowMsOfClock();
    update([now](TomatoState s) {
        s.sequence = 0;
        s.startTime = now;
        s.elapsed = 0;
        s.runningState = TomatoRunningState::running;
        return s;
    });
    startTimer();
    // Called after the state is set to running, because the hook checks the phase and the running
    // state before it plays.
    openWhiteNoise();
    countStep();
}

void TomatoController::pause()
{
    if (value().runningState != TomatoRunningState::running) {
        return;
    }
    cancelTimer();
    const qint64 now = nowMsOfClock();
    update([now](TomatoState s) {
        // The elapsed time is taken from the clock, not from the last tick. A count-down is capped
        // at its length: 1600 s into a period of 1500 s, after held-back ticks, gives 1500.
        qint64 p = roundedSeconds(s.startTime, now);
        if (s.type == TomatoType::tomato) {
            p = std::min(p, s.currentMaxLength());
        }
        s.elapsed = std::max<qint64>(0, p);
        s.runningState = TomatoRunningState::paused;
        return s;
    });
    closeWhiteNoise();
    countStep();
}

void TomatoController::resume()
{
    if (value().runningState != TomatoRunningState::paused) {
        return;
    }
    const qint64 now = nowMsOfClock();
    update([now](TomatoState s) {
        // The start moves forward by the length of the pause, so all later arithmetic can use now
        // minus start: started at 0 s, paused at 600 s and resumed at 1000 s, the period now
        // starts at 400 s. A record made later carries this shifted start.
        s.startTime = now - s.elapsed * 1000;
        s.runningState = TomatoRunningState::running;
        return s;
    });
    startTimer();
    openWhiteNoise();
    countStep();
}

void TomatoController::stop()
{
    // Comes before the check for a stopped timer: between two periods the timer is stopped
    // already, and stopping then has to call off the next start.
    cancelPendingStart();
    // A copy, because the update below clears the start time that the request and the snapshot are
    // built from.
    const TomatoState s = value();
    if (s.isStopped()) {
        return;
    }
    const bool ring = m_settings.value().tomatoRingWhenFinish;
    std::optional<FocusRecordRequest> request;
    if (s.phase == TomatoPhase::working) {
        const TomatoStopFocusSnapshot snap = resolveTomatoStopFocusSnapshot(nowMsOfClock(), s);
        // A work period that is too short gives a warning, with neither a record nor the end
        // sound.
        if (snap.focusSeconds < kMinRecordSeconds) {
            ToastUtil::showWarning(QStringLiteral("小于1分钟不记录"));
        } else {
            request = newRequest(snap.endTime, s.startTime, snap.focusSeconds, s.type);
            // Queued before any write, so that the save made by recordWhenSaved contains it.
            m_pending.append(*request);
            if (ring) {
                m_sound(true);
            }
        }
    } else if (ring) {
        m_sound(false);
    }
    cancelTimer();
    closeWhiteNoise();
    update([](TomatoState st) {
        st.runningState = TomatoRunningState::stopped;
        st.elapsed = 0;
        st.startTime = 0;
        st.sequence = 0;
        return st;
    });
    // The stopped state replaces the period in one write, together with the request for its
    // record; the record is asked for once that write is on disk.
    if (request) {
        recordWhenSaved(*request);
    } else {
        saveOrClear();
    }
}

void TomatoController::startAfterPause()
{
    cancelPendingStart();
    m_pendingStart = Clock::instance().schedule(kSwitchPauseMs, this, [this] {
        // Cleared first, so that start() does not try to cancel the very callback it is running
        // in.
        m_pendingStart = 0;
        start();
    });
}

void TomatoController::switchToRestAndReset()
{
    // Must run before the phase changes: stop() looks at the phase to decide whether a record is
    // due and which sound to play.
    stop();
    update([](TomatoState s) {
        s.phase = TomatoPhase::resting;
        return s;
    });
    // save(), not saveOrClear(): the next start is not scheduled yet, so with no requests waiting
    // saveOrClear() would take the timer for idle and delete the entry.
    save();
    m_restMessage.random();
    startAfterPause();
}

void TomatoController::switchToWorkAndReset()
{
    stop();
    update([](TomatoState s) {
        s.phase = TomatoPhase::working;
        return s;
    });
    save();
    startAfterPause();
}

void TomatoController::reset()
{
    stop();
    start();
}

// Unlike switchToWorkAndReset(), this schedules no start, so the timer stays stopped in the work
// phase.
void TomatoController::stopAndSwitchToWork()
{
    stop();
    update([](TomatoState s) {
        s.phase = TomatoPhase::working;
        return s;
    });
}

void TomatoController::setTimerType(TomatoType type)
{
    update([type](TomatoState s) {
        s.type = type;
        return s;
    });
    // The type is stored twice: with the period, for restoring a running or paused one, and under
    // kDefaultType, which initialState() and the restore of a stopped timer read.
    save();
    SpUtil::putInt(kDefaultType, static_cast<qint64>(type));
}

void TomatoController::tick()
{
    const TomatoState s = value();
    if (s.runningState != TomatoRunningState::running) {
        return;
    }
    // Worked out afresh from the start time on each tick, so late or missed ticks add no drift.
    const qint64 p = roundedSeconds(s.startTime, nowMsOfClock());
    const qint64 length = s.currentMaxLength();
    // Only a count-down ends by itself. Both switches go through stop(), which handles the record
    // and the sound, and then schedule the other phase.
    if (s.type == TomatoType::tomato && p >= length) {
        if (s.phase == TomatoPhase::working) {
            switchToRestAndReset();
        } else {
            switchToWorkAndReset();
        }
        return;
    }
    update([p, length](TomatoState st) {
        st.elapsed = std::max<qint64>(0, st.type == TomatoType::tomato ? std::min(p, length) : p);
        return st;
    });
    // Saving on every running tick keeps lastSaveTime fresh, so after a sudden exit the gap is
    // counted from the last tick.
    save();
}

void TomatoController::restoreFromLocal()
{
    // The lengths come from the settings, not from the saved entry, so a period restored after a
    // change is measured against the new ones.
    restoreStateFromLocal(m_settings.value().tomatoRestLength * 60, m_settings.value().tomatoWorkLength * 60);
}

void TomatoController::restoreStateFromLocal(qint64 restSeconds, qint64 workSeconds)
{
    const SavedTomatoState saved = readSavedState();
    // Records asked for before the last exit and not known to be stored are asked for again
    // (their ids keep them from being stored twice) once the restored state is saved.
    m_pending = saved.pending;
    const auto askAgain = [this] {
        // Loops over a copy, since finishing a record removes it from m_pending, possibly while
        // the loop is still running.
        for (const FocusRecordRequest &r : QList<FocusRecordRequest>(m_pending)) {
            recordWhenSaved(r);
        }
    };
    const qint64 savedStart = saved.startTime;
    const qint64 phase = saved.phase;
    const TomatoType type = tomatoTypeFromPosition(saved.type);
    const qint64 running = saved.runningState;
    const qint64 savedElapsed = saved.elapsed;
    const qint64 savedSequence = saved.sequence;
    const qint64 lastSave = saved.lastSaveTime;

    // Also the case when nothing was saved. The type is read from kDefaultType instead of the
    // saved period.
    if (running == 2) {
        const TomatoType chosen = tomatoTypeFromPosition(SpUtil::getInt(kDefaultType, 0));
        update([chosen](TomatoState s) {
            s.type = chosen;
            return s;
        });
        askAgain();
        return;
    }
    // Checked before the cast below, which would accept any number and give a phase that the enum
    // does not have.
    if (phase < 0 || phase > 1 || running < 0 || running > 2) {
        LogUtil::e(QStringLiteral("focus timer: saved period not restored (phase %1, running state %2)")
                       .arg(phase)
                       .arg(running));
        askAgain();
        return;
    }
    const auto storedPhase = static_cast<TomatoPhase>(phase);
    TomatoState s = value();
    // countStep() adds one more on every path below, so a saved sequence of 5 continues as 7.
    s.sequence = savedSequence + 1;
    s.phase = storedPhase;
    s.type = type;
    s.workDuration = workSeconds;
    s.restDuration = restSeconds;

    // Time spent closed does not count for a paused period, so no gap is added, and the ticker
    // stays off until resume().
    if (running == 1) {
        s.elapsed = savedElapsed;
        s.startTime = savedStart;
        s.runningState = TomatoRunningState::paused;
        set(s);
        countStep();
        askAgain();
        return;
    }

    const qint64 now = nowMsOfClock();
    // The time since the last save counts as part of the period: 600 s elapsed and a save 120 s
    // ago give 720 s. A missing save time, or a clock set back, gives no gap.
    qint64 gap = lastSave == 0 ? 0 : std::max<qint64>(0, roundedSeconds(lastSave, now));
    if (gap > kMaxRestoreGapSeconds) {
        // A gap over the limit is dropped whole, not cut to the limit, and the period goes on from
        // its saved elapsed time.
        gap = 0;
    }
    const qint64 focus = savedElapsed + gap;
    const qint64 length = storedPhase == TomatoPhase::resting ? restSeconds : workSeconds;
    // A count-up goes on however long it has run; a count-down only while time is left. The start
    // is set back from now by the focus time, so the following ticks agree with it.
    if (type == TomatoType::forward || focus < length) {
        s.elapsed = focus;
        s.startTime = now - focus * 1000;
        s.runningState = TomatoRunningState::running;
        set(s);
        startTimer();
        openWhiteNoise();
        countStep();
        askAgain();
        return;
    }
    // The count-down ended while the application was closed: the stopped state with the request
    // for its record goes to disk before the record is asked for, so a crash in between never
    // finds the period running again to record it a second time.
    if (storedPhase == TomatoPhase::working) {
        // The record covers exactly the full length, from the saved start to that start plus the
        // length, whatever time has passed since.
        m_pending.append(newRequest(savedStart + length * 1000, savedStart, length, type));
        s.phase = TomatoPhase::resting;
        m_restMessage.random();
    } else {
        s.phase = TomatoPhase::working;
    }
    s.elapsed = 0;
    s.startTime = 0;
    // The next phase is set but not started: unlike a switch made by tick(), nothing is scheduled
    // here, and the timer waits for start().
    s.runningState = TomatoRunningState::stopped;
    set(s);
    countStep();
    // Runs last, so it also covers the request just appended, which the save in countStep() has
    // already taken in.
    askAgain();
}

} // namespace tarnwick
