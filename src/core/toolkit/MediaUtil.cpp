/*
 * Plays each sound through a new player from the installed factory, turning a missing factory, a
 * missing player or a standard exception into a logged false.
 */
#include "core/toolkit/MediaUtil.h"

#include "core/base/LogUtil.h"

namespace tarnwick {

namespace {
MediaUtil::PlayerFactory &factory()
{
    static MediaUtil::PlayerFactory f;
    return f;
}
} // namespace

void MediaUtil::setPlayerFactory(PlayerFactory f)
{
    factory() = std::move(f);
}

QCoro::Task<bool> MediaUtil::playAudio(QString assetPath)
{
    // The coroutine owns the player while it waits on play, so the player lives until the sound
    // has ended or failed.
    std::unique_ptr<AudioPlayer> player = factory() ? factory()() : nullptr;
    if (!player) {
        LogUtil::d(QStringLiteral("no audio output for ") + assetPath);
        co_return false;
    }
    bool played = false;
    try {
        played = co_await player->play(assetPath);
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("sound failed: ") + assetPath + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    if (!played) {
        LogUtil::w(QStringLiteral("sound could not be played: ") + assetPath);
    }
    co_return played;
}

} // namespace tarnwick
