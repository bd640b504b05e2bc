#pragma once

#include "core/toolkit/MediaUtil.h"

#include <QObject>

class QSoundEffect;

namespace tarnwick {

// The real player of MediaUtil: one QSoundEffect for one bundled WAV sound at full volume. Where
// there is no audio output the effect plays silently or fails; either way the player finishes
// (at the latest a few seconds after it started) and is released.
class SoundEffectPlayer : public QObject, public AudioPlayer
{
    Q_OBJECT
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer() override;
    QCoro::Task<bool> play(QString assetPath) override;

    // "assets/sounds/x.wav" -> "qrc:/sounds/x.wav".
    static QUrl resourceUrl(const QString &assetPath);

Q_SIGNALS:
    void finished(bool played);

private:
    void finish(bool played);

    QSoundEffect *m_effect;
    bool m_started = false;
    bool m_finished = false;
    bool m_played = false;
};

} // namespace tarnwick
