#include "core/base/SpUtil.h"
#include "core/base/LogUtil.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
class SpUtilTest : public ::testing::Test
{
protected:
    void SetUp() override { open(); }
    void TearDown() override { SpUtil::resetForTests(); }

    void open() { ASSERT_NE(QCoro::waitFor(SpUtil::initAt(path())), nullptr); }
    void restart()
    {
        SpUtil::resetForTests();
        open();
    }
    QString path() const { return dir.path() + "/settings.json"; }

    QTemporaryDir dir;
};
} // namespace

// Each of the four kinds is read back exactly, also by a new instance reading the file.
TEST_F(SpUtilTest, RoundTripOfEveryKindAcrossRestart)
{
    const qint64 big = 9007199254740993LL; // not representable as a double
    EXPECT_EQ(SpUtil::getInt("count", 7), 7);
    EXPECT_EQ(QCoro::waitFor(SpUtil::saveData<QString>("name", "任务 \"一\"\n")), std::optional<bool>(true));
    EXPECT_EQ(QCoro::waitFor(SpUtil::saveData<qint64>("count", big)), std::optional<bool>(true));
    EXPECT_EQ(QCoro::waitFor(SpUtil::saveData<bool>("flag", true)), std::optional<bool>(true));
    EXPECT_EQ(QCoro::waitFor(SpUtil::saveData<double>("x", -0.125)), std::optional<bool>(true));
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(SpUtil::getString("name", ""), QString("任务 \"一\"\n"));
        EXPECT_EQ(SpUtil::getInt("count", 0), big);
        EXPECT_TRUE(SpUtil::getBool("flag", false));
        EXPECT_EQ(SpUtil::getData<double>("x", 0), -0.125);
        restart();
    }
}

// Kinds the store does not keep write nothing and yield nothing; reads of them give the default.
TEST_F(SpUtilTest, UnsupportedKindsAreIgnored)
{
    EXPECT_EQ(QCoro::waitFor(SpUtil::saveData<QStringList>("list", { "a" })), std::nullopt);
    EXPECT_EQ(SpUtil::contains("list"), std::optional<bool>(false));
    EXPECT_EQ(SpUtil::getData<QStringList>("list", { "d" }), QStringList { "d" });
    // A key read with another kind than it was written with gives the default.
    QCoro::waitFor(SpUtil::putInt("n", 3));
    EXPECT_EQ(SpUtil::getString("n", "none"), QString("none"));
}

// A read right after a write that nobody awaited sees the new value; remove forgets the key.
TEST_F(SpUtilTest, ReadAfterUnawaitedWriteAndRemove)
{
    SpUtil::putString("device_id", "abc");
    EXPECT_EQ(SpUtil::getString("device_id", ""), QString("abc"));
    EXPECT_EQ(SpUtil::contains("device_id"), std::optional<bool>(true));
    EXPECT_TRUE(QCoro::waitFor(SpUtil::remove("device_id")));
    EXPECT_EQ(SpUtil::contains("device_id"), std::optional<bool>(false));
    EXPECT_EQ(SpUtil::getString("device_id", "def"), QString("def"));
    SpUtil::flush();
    restart();
    EXPECT_EQ(SpUtil::contains("device_id"), std::optional<bool>(false));
}

// Before the store is open reads give defaults and writes do nothing.
TEST(SpUtilClosed, DefaultsBeforeInit)
{
    SpUtil::resetForTests();
    EXPECT_EQ(SpUtil::getInt("a", 5), 5);
    EXPECT_EQ(SpUtil::contains("a"), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(SpUtil::saveData<qint64>("a", 1)), std::nullopt);
    EXPECT_FALSE(QCoro::waitFor(SpUtil::remove("a")));
}

// A damaged or foreign file is moved aside with a warning and the store starts empty; the
// damaged bytes are kept.
TEST_F(SpUtilTest, CorruptFileIsMovedAside)
{
    const QList<QByteArray> damaged = { "{\"values\":{\"a\":{\"int\":\"1\"", "[1,2]",
        "{\"values\":{\"a\":{\"int\":1}}}", QByteArray("\xff\xfe\x00garbage", 10) };
    for (const QByteArray &bytes : damaged) {
        SpUtil::resetForTests();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        QStringList warnings;
        LogUtil::setEnabled(true);
        LogUtil::setSink([&](LogUtil::Level level, const QString &text) {
            if (level == LogUtil::Level::Warning) {
                warnings << text;
            }
        });
        open();
        LogUtil::setSink({});
        LogUtil::setEnabled(TARNWICK_DEVELOPMENT != 0);

        EXPECT_EQ(warnings.size(), 1) << bytes.toStdString();
        EXPECT_EQ(SpUtil::getInt("a", -1), -1);
        const QStringList aside = QDir(dir.path()).entryList({ "settings.json.corrupt-*" });
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.path() + "/" + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // The store works again after the bad file was moved away.
        EXPECT_EQ(QCoro::waitFor(SpUtil::saveData<qint64>("a", 2)), std::optional<bool>(true));
    }
}
