/*
 * Plays one sound and lets a coroutine wait for its end. An error, the end of playback and a time
 * limit all lead to finish, where the first one decides the result. The flags are not reset, so an
 * object serves for a single play.
 */
#include "ui/toolkit/SoundEffectPlayer.h"

#include "core/base/Clock.h"

#include <QCoro/QCoroSignal>
#include <QSoundEffect>
#include <QUrl>

namespace tarnwick {

namespace {
// Longer than every bundled sound: a player that never hears the end is released anyway.
constexpr qint64 kLongestSoundMs = 5000;
} // namespace

SoundEffectPlayer::SoundEffectPlayer()
    : m_effect(new QSoundEffect(this))
{
}

SoundEffectPlayer::~SoundEffectPlayer() = default;

QUrl SoundEffectPlayer::resourceUrl(const QString &assetPath)
{
    QString path = assetPath;
    if (path.startsWith(QStringLiteral("assets/"))) {
        path = path.mid(7);
    }
    return QUrl(QStringLiteral("qrc:/") + path);
}

void SoundEffectPlayer::finish(bool played)
{
    if (m_finished) {
        return;
    }
    // Set before stop, which can signal playingChanged and come back here with another result.
    m_finished = true;
    // Stored before the signal, since play reads it once it resumes.
    m_played = played;
    m_effect->stop();
    Q_EMIT finished(played);
}

QCoro::Task<bool> SoundEffectPlayer::play(QString assetPath)
{
    connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
        if (m_effect->status() == QSoundEffect::Error) {
            finish(false);
        } else if (m_effect->status() == QSoundEffect::Ready && !m_started) {
            m_started = true;
            m_effect->play();
        }
    });
    connect(m_effect, &QSoundEffect::playingChanged, this, [this] {
        if (m_started && !m_effect->isPlaying()) {
            finish(true);
        }
    });
    Clock::instance().schedule(kLongestSoundMs, this, [this] { finish(false); });
    m_effect->setVolume(1.0);
    m_effect->setSource(resourceUrl(assetPath));
    // A source that is ready at once may bring no further status change; m_started keeps the two
    // paths from playing twice.
    if (m_effect->status() == QSoundEffect::Ready && !m_started) {
        m_started = true;
        m_effect->play();
    }
    // If it has already finished, the signal is past and waiting for it would not end.
    if (!m_finished) {
        co_await qCoro(this, &SoundEffectPlayer::finished);
    }
    co_return m_played;
}

} // namespace tarnwick
