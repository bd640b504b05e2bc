/*
 * Keeps the list of background loops, the chosen index with its silent flag, and the player that
 * sounds a loop. The notifier checks an index against the list before publishing it, so the index
 * in its state always fits WhiteNoise::all(). AudioManager reads neither the choice nor the silent
 * flag: its caller passes the noise and decides when it plays.
 */
#include "core/focus/WhiteNoise.h"

namespace tarnwick {

namespace {

AudioManager::PlayerFactory &loopPlayerFactory()
{
    // Built on the first call, so it is ready even when used during static initialization; it
    // starts empty.
    static AudioManager::PlayerFactory factory;
    return factory;
}

} // namespace

const QList<WhiteNoise> &WhiteNoise::all()
{
    // The saved index is a position in this list, so reordering or inserting loops changes what a
    // stored choice means.
    static const QList<WhiteNoise> noises {
        { QStringLiteral("春雨"), QStringLiteral("assets/sounds/white_noise_1_rain.wav") },
        { QStringLiteral("溪流"), QStringLiteral("assets/sounds/white_noise_2_river.wav") },
        { QStringLiteral("森林"), QStringLiteral("assets/sounds/white_noise_4_forest.wav") },
        { QStringLiteral("鸟鸣"), QStringLiteral("assets/sounds/white_noise_5_bird.wav") },
        { QStringLiteral("大海"), QStringLiteral("assets/sounds/white_noise_6_far_ocean.wav") },
        { QStringLiteral("炉火"), QStringLiteral("assets/sounds/white_noise_7_fire.wav") },
        { QStringLiteral("风声"), QStringLiteral("assets/sounds/white_noise_8_wind.wav") },
        { QStringLiteral("雷雨"), QStringLiteral("assets/sounds/white_noise_9_big_rain.wav") },
        { QStringLiteral("催眠"), QStringLiteral("assets/sounds/white_noise_10_sleep.wav") },
        { QStringLiteral("宇宙"), QStringLiteral("assets/sounds/white_noise_11_universe.wav") },
    };
    return noises;
}

WhiteNoiseNotifier::WhiteNoiseNotifier()
{
    // With ten loops 0 to 9 are accepted; a stored 10 or -1 becomes 0.
    const qint64 stored = SpUtil::getInt(kIndexKey, 0);
    set(WhiteNoiseState { stored >= 0 && stored < WhiteNoise::all().size() ? stored : 0, true });
}

void WhiteNoiseNotifier::updateIndex(qint64 index)
{
    if (index < 0 || index >= WhiteNoise::all().size()) {
        return;
    }
    SpUtil::putInt(kIndexKey, index);
    update([index](WhiteNoiseState s) {
        s.currentIndex = index;
        return s;
    });
}

void WhiteNoiseNotifier::updateSilentState(bool silent)
{
    update([silent](WhiteNoiseState s) {
        s.isSilent = silent;
        return s;
    });
}

void AudioManager::setPlayerFactory(PlayerFactory factory)
{
    // A manager that already has its player keeps it; the new factory serves those still without
    // one.
    loopPlayerFactory() = std::move(factory);
}

AudioManager::AudioManager() = default;

AudioManager::~AudioManager() = default;

void AudioManager::updateWhiteNoiseState(bool play, const WhiteNoise &noise)
{
    // Made on first use: the window installs the player after the timer may have been made.
    if (!m_player && loopPlayerFactory()) {
        m_player = loopPlayerFactory()();
    }
    // The state changes even without a player, so `playing` tells what was asked for, not what is
    // heard.
    if (play) {
        if (m_player) {
            m_player->play(noise.asset);
        }
        set(AudioManagerState { true, noise });
    } else {
        if (m_player) {
            m_player->stop();
        }
        update([](AudioManagerState s) {
            s.playing = false;
            return s;
        });
    }
}

} // namespace tarnwick
