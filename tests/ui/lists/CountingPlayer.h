#pragma once

#include "core/toolkit/MediaUtil.h"

#include <QStringList>

namespace tarnwick::test {

// Counts the sounds asked for; plays nothing.
class CountingPlayer : public AudioPlayer
{
public:
    explicit CountingPlayer(QStringList &played)
        : m_played(played)
    {
    }
    QCoro::Task<bool> play(QString assetPath) override
    {
        m_played.append(assetPath);
        co_return true;
    }

private:
    QStringList &m_played;
};

} // namespace tarnwick::test
