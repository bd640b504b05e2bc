#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// One background loop of the focus timer: its name and its sound asset.
struct WhiteNoise
{
    QString name;
    QString asset;
    bool operator==(const WhiteNoise &) const = default;

    // The ten loops, in the order the choice lists them.
    static const QList<WhiteNoise> &all();
};

// The chosen loop (kept across runs) and whether the timer is silent (every run starts silent).
struct WhiteNoiseState
{
    qint64 currentIndex = 0;
    bool isSilent = true;
    bool operator==(const WhiteNoiseState &) const = default;
};

class WhiteNoiseNotifier : public Notifier<WhiteNoiseState>
{
public:
    static inline const QString kIndexKey = QStringLiteral("tomato_white_noise_index");

    // A stored index outside the list reads as 0.
    WhiteNoiseNotifier();
    void updateIndex(qint64 index);
    void updateSilentState(bool silent);
};

inline const Provider<WhiteNoiseNotifier> whiteNoiseProvider { [](ProviderContainer &) {
    return std::make_unique<WhiteNoiseNotifier>();
} };

// Plays one sound asset over and over until stopped. The UI installs the real player; without
// one (core tests, no audio output) nothing is heard.
class LoopPlayer
{
public:
    virtual ~LoopPlayer() = default;
    // Replaces any loop already playing.
    virtual void play(const QString &assetPath) = 0;
    virtual void stop() = 0;
};

struct AudioManagerState
{
    bool playing = false;
    // The loop played last, kept when it stops.
    std::optional<WhiteNoise> noise;
    bool operator==(const AudioManagerState &) const = default;
};

// Owns the one looping player of the focus timer.
class AudioManager : public Notifier<AudioManagerState>
{
public:
    using PlayerFactory = std::function<std::unique_ptr<LoopPlayer>()>;
    // Where the player comes from; empty restores "no audio output". A manager makes its player
    // on first use.
    static void setPlayerFactory(PlayerFactory factory);

    AudioManager();
    ~AudioManager() override;
    // Plays `noise` (true) or stops the loop (false, keeping the noise played last).
    void updateWhiteNoiseState(bool play, const WhiteNoise &noise);

private:
    std::unique_ptr<LoopPlayer> m_player;
};

inline const Provider<AudioManager> audioManagerProvider { [](ProviderContainer &) {
    return std::make_unique<AudioManager>();
} };

} // namespace tarnwick
