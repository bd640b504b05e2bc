#include "ui/focus/WhiteNoiseLoopPlayer.h"

#include "core/base/LogUtil.h"
#include "ui/toolkit/SoundEffectPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>

// The loops live in a resource of their own, linked from the static UI library only when
// something refers to it (Q_INIT_RESOURCE must name it outside any namespace).
static void initWhiteNoiseResources()
{
    Q_INIT_RESOURCE(white_noise);
}

namespace tarnwick {

WhiteNoiseLoopPlayer::WhiteNoiseLoopPlayer()
{
    static const bool registered = [] {
        initWhiteNoiseResources();
        return true;
    }();
    (void)registered;
}

WhiteNoiseLoopPlayer::~WhiteNoiseLoopPlayer()
{
    if (m_player) {
        m_player->stop();
    }
}

void WhiteNoiseLoopPlayer::play(const QString &assetPath)
{
    if (!m_player) {
        // The FFmpeg back end of this Qt crashes where there is no audio device; GStreamer plays
        // silently there. The choice is read once, when the first player is made.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        }
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_output->setVolume(1.0);
        m_player->setAudioOutput(m_output);
        m_player->setLoops(QMediaPlayer::Infinite);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString &text) {
            LogUtil::w(QStringLiteral("white noise: ") + text);
        });
    }
    m_player->stop();
    m_player->setSource(SoundEffectPlayer::resourceUrl(assetPath));
    m_player->play();
}

void WhiteNoiseLoopPlayer::stop()
{
    if (m_player) {
        m_player->stop();
    }
}

QString WhiteNoiseLoopPlayer::source() const
{
    return m_player ? m_player->source().toString() : QString();
}

bool WhiteNoiseLoopPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

} // namespace tarnwick
