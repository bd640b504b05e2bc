#pragma once

#include "core/base/Clock.h"
#include "core/base/ClockTimer.h"
#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/focus/TomatoState.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

namespace tarnwick {

class RestMessageNotifier;
class TomatoSettingNotifier;

// The focus timer: one period at a time, a count-down cycling work and rest or a count-up of one
// work period. It owns the one-second tick (measured from `startTime`, never by counting ticks),
// performs every action of the timer pages, writes the state to the settings store on every
// change and tick (as one value, so an exit mid-write leaves no mixed state) and brings
// a saved period back when it is made.
//
// The saved period is restored in the constructor, so the first caller already sees it: a start
// from the task page then finds a restored period running and refuses, instead of replacing it
// unrecorded.
//
// A count-down never counts more than its length: when the ticks were held back (the machine
// slept) past the end of a period, the period is recorded with its length, ending at its end.
//
// A finished work period is written into the saved state (as a request with its record's id)
// before its record is asked for, and the record only once that state is on disk; the request
// leaves the saved state when its record is stored. So a quit right after a stop records the
// period at the next start, and a crash at any point records it once.
class TomatoController : public Notifier<TomatoState>
{
public:
    // The running period, saved as one value (a JSON object of `startTime`, `phase`, `type`,
    // `runningState`, `elapsed`, `sequence` and `lastSaveTime`), so that the store never holds
    // half of one state and half of another.
    static inline const QString kSavedState = QStringLiteral("tomato_saved_state");
    static inline const QString kDefaultType = QStringLiteral("tomato_default_type");

    // The shortest work period that is recorded, the longest absence that still counts as
    // focus, and the pause between two periods of a switch.
    static constexpr qint64 kMinRecordSeconds = 60;
    static constexpr qint64 kMaxRestoreGapSeconds = 14400;
    static constexpr qint64 kSwitchPauseMs = 100;
    static constexpr qint64 kTickMs = 1000;

    // Stores the record of a work period; fails by throwing. Asked again for the same request
    // after a crash, so it keeps one record per request id.
    using RecordFn = std::function<QCoro::Task<void>(FocusRecordRequest)>;
    // Plays the end sound of a work period (true) or of a rest (false).
    using SoundFn = std::function<void(bool)>;

    TomatoController(TomatoSettingNotifier &settings, RestMessageNotifier &restMessage, RecordFn record = {},
        SoundFn sound = {});
    ~TomatoController() override;

    void start();
    void pause();
    void resume();
    void stop();
    // The count-up timer's skip: stop (recording), then a new period at once.
    void reset();
    void switchToRestAndReset();
    void switchToWorkAndReset();
    // The stop button: stop, then the next period is a work period.
    void stopAndSwitchToWork();
    // Changes the type (only offered while stopped) and remembers it as the default.
    void setTimerType(TomatoType type);
    qint64 getCurrentMaxLength() const { return value().currentMaxLength(); }
    // Work periods whose records are not stored yet.
    const QList<FocusRecordRequest> &pendingRecords() const { return m_pending; }

    // Brings back the period saved in the settings store; run by the constructor and after a
    // change of the period lengths.
    void restoreFromLocal();

    static TomatoStopFocusSnapshot resolveTomatoStopFocusSnapshot(qint64 nowMs, const TomatoState &state);
    // Seconds from `fromMs` to `toMs`, rounded to the nearest with halves away from zero.
    static qint64 roundedSeconds(qint64 fromMs, qint64 toMs);

    // The white-noise loop: asked to play when a period starts or resumes, to stop when it
    // pauses or stops (see connectWhiteNoise).
    void setWhiteNoiseHooks(std::function<void()> open, std::function<void()> close);
    void openWhiteNoise();
    void closeWhiteNoise();

private:
    TomatoState initialState() const;
    void rebuild();
    void restoreStateFromLocal(qint64 restSeconds, qint64 workSeconds);
    void tick();
    void startTimer();
    void cancelTimer();
    void cancelPendingStart();
    void startAfterPause();
    // The state (with the pending records) into the settings store; the task ends once it is on
    // disk.
    QCoro::Task<void> save();
    // The same, except that a stopped timer without pending records keeps nothing there.
    QCoro::Task<void> saveOrClear();
    QCoro::Task<void> countStep();
    // Asks for the record of a pending request once a save holding it is on disk.
    void recordWhenSaved(FocusRecordRequest request);
    FocusRecordRequest newRequest(qint64 endTime, qint64 startTime, qint64 seconds, TomatoType type) const;
    friend QCoro::Task<void> storeFocusRecord(QPointer<TomatoController> self, FocusRecordRequest request);

    TomatoSettingNotifier &m_settings;
    RestMessageNotifier &m_restMessage;
    RecordFn m_record;
    SoundFn m_sound;
    std::function<void()> m_openNoise;
    std::function<void()> m_closeNoise;
    ClockTimer m_ticker;
    Clock::TimerId m_pendingStart = 0;
    qint64 m_workMinutes = 0;
    qint64 m_restMinutes = 0;
    QList<FocusRecordRequest> m_pending;
};

class AudioManager;
class WhiteNoiseNotifier;

// Switches the chosen loop on when a work period runs (unless silent) and off when it stops.
void connectWhiteNoise(TomatoController &controller, WhiteNoiseNotifier &noise, AudioManager &audio);

// The process's focus timer, made (and its saved period restored) on first use.
extern const Provider<TomatoController> tomatoTimerControllerProvider;

} // namespace tarnwick
