#include "common/Drive.h"
#include "core/toolkit/MediaUtil.h"

#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
// Players that play until the test ends their sound, recording what they played and whether
// they were released.
struct Studio : QObject
{
    Q_OBJECT
public:
    struct Player : AudioPlayer
    {
        Studio *studio;
        int index;
        explicit Player(Studio *s, int i)
            : studio(s)
            , index(i)
        {
        }
        ~Player() override { studio->released << index; }
        QCoro::Task<bool> play(QString assetPath) override
        {
            studio->started << assetPath;
            if (assetPath.contains(QStringLiteral("broken"))) {
                throw std::runtime_error("cannot decode");
            }
            const int mine = index;
            for (;;) {
                const int ended = co_await qCoro(studio, &Studio::ended);
                if (ended == mine) {
                    co_return true;
                }
            }
        }
    };
    QStringList started;
    QList<int> released;
    int made = 0;

Q_SIGNALS:
    void ended(int index);
};
} // namespace

// Every sound has a player of its own, so two started together overlap; each player is released
// after its own sound, and a sound that fails releases its player and reports false.
TEST(MediaUtil, EachSoundItsOwnPlayer)
{
    Studio studio;
    MediaUtil::setPlayerFactory([&studio] { return std::make_unique<Studio::Player>(&studio, studio.made++); });

    QCoro::Task<bool> first = MediaUtil::playThingsFinishAudio();
    QCoro::Task<bool> second = MediaUtil::playThingsFinishAudio();
    EXPECT_EQ(studio.started, (QStringList { MediaUtil::kThingsFinish, MediaUtil::kThingsFinish }));
    EXPECT_TRUE(studio.released.isEmpty());
    Q_EMIT studio.ended(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(studio.released, QList<int> { 1 });
    Q_EMIT studio.ended(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(studio.released, (QList<int> { 1, 0 }));
    EXPECT_TRUE(test::drive(std::move(first)));
    EXPECT_TRUE(test::drive(std::move(second)));

    EXPECT_FALSE(test::drive(MediaUtil::playAudio(QStringLiteral("assets/sounds/broken.wav"))));
    EXPECT_EQ(studio.released, (QList<int> { 1, 0, 2 }));

    MediaUtil::setPlayerFactory({});
    EXPECT_FALSE(test::drive(MediaUtil::playRestEndAudio()));
    EXPECT_EQ(studio.made, 3);
}

#include "MediaUtilTest.moc"
