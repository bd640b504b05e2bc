#pragma once

#include "core/focus/WhiteNoise.h"

#include <QObject>
#include <QPointer>

class QAudioOutput;
class QMediaPlayer;

namespace tarnwick {

// The white-noise loop on the toolkit's media player: one asset from the resources, repeated
// without end at full volume. The player is made at the first `play`, so a timer that is only
// paused and stopped never opens the audio system; without an audio device it plays silently.
class WhiteNoiseLoopPlayer : public QObject, public LoopPlayer
{
    Q_OBJECT
public:
    WhiteNoiseLoopPlayer();
    ~WhiteNoiseLoopPlayer() override;

    void play(const QString &assetPath) override;
    void stop() override;

    // What is loaded and whether it plays (tests).
    QString source() const;
    bool isPlaying() const;

private:
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
};

} // namespace tarnwick
