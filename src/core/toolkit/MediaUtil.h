#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tarnwick {

// Plays one sound once. A player is made for one sound and thrown away after it.
class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;
    // Plays the bundled sound at `assetPath` ("assets/sounds/…") at full volume; yields when it
    // has played to its end, false when it could not be played.
    virtual QCoro::Task<bool> play(QString assetPath) = 0;
};

// The application's short sounds. Each sound gets a player of its own, so sounds started close
// together overlap; callers start them and do not wait. The UI installs the real player (the
// toolkit does when the first window is built); until then, in core tests and where no audio
// output exists, a sound is simply not heard.
class MediaUtil
{
public:
    static inline const QString kThingsFinish = QStringLiteral("assets/sounds/thingsFinish.wav");
    static inline const QString kTomatoEnd = QStringLiteral("assets/sounds/tomatoEnd.wav");
    static inline const QString kRestEnd = QStringLiteral("assets/sounds/restEnd.wav");

    // Plays `assetPath` with a new player and releases the player afterwards, also after a
    // failure; false when the sound could not be played (logged, never shown).
    static QCoro::Task<bool> playAudio(QString assetPath);
    // A task ticked or unticked (the caller checks "setting_global_complete_sound").
    static QCoro::Task<bool> playThingsFinishAudio() { return playAudio(kThingsFinish); }
    // The end of a focus phase and of a rest.
    static QCoro::Task<bool> playTomatoEndAudio() { return playAudio(kTomatoEnd); }
    static QCoro::Task<bool> playRestEndAudio() { return playAudio(kRestEnd); }

    // Makes the player of one sound; empty restores "no audio output".
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;
    static void setPlayerFactory(PlayerFactory factory);
};

} // namespace tarnwick
