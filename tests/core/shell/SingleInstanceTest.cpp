#include "ShellTestSupport.h"

#include "common/TestEnvironment.h"
#include "core/shell/SingleInstance.h"

#include <QFile>
#include <QHostInfo>
#include <QLockFile>

#include <atomic>
#include <thread>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using Role = SingleInstance::Role;

class SingleInstanceTest : public ShellFixture
{
protected:
    QString folder(const QString &name) const { return dir.filePath(name); }

    // Hands `message` over from a thread of its own (the call blocks) while this thread's event
    // loop serves the first instance.
    bool handOverFromAnotherStart(const SingleInstance &later, const SingleInstance::HandOver &message,
        int timeoutMs = SingleInstance::kHandOverTimeoutMs)
    {
        std::atomic<bool> delivered { false };
        std::atomic<bool> finished { false };
        std::thread sender([&] {
            delivered = later.handOver(message, timeoutMs);
            finished = true;
        });
        processEventsUntil([&] { return finished.load(); }, timeoutMs + 5000);
        sender.join();
        return delivered.load();
    }
};
} // namespace

// The lock belongs to one data folder: a second start on it is a later one, a start on another
// folder is unaffected, and the lock goes with the process that held it.
TEST_F(SingleInstanceTest, OneFirstStartPerDataFolder)
{
    auto first = std::make_unique<SingleInstance>(folder("profile"));
    EXPECT_EQ(first->acquire(), Role::first);
    EXPECT_TRUE(QFile::exists(first->lockPath()));
    SingleInstance later(folder("profile"));
    EXPECT_EQ(later.acquire(), Role::later);
    SingleInstance other(folder("other profile"));
    EXPECT_EQ(other.acquire(), Role::first);
    EXPECT_NE(SingleInstance::serverNameFor(folder("profile")),
        SingleInstance::serverNameFor(folder("other profile")));

    first.reset();
    SingleInstance next(folder("profile"));
    EXPECT_EQ(next.acquire(), Role::first);
}

// A later start's command line and launch intents reach the first one as they were sent.
TEST_F(SingleInstanceTest, HandOverReachesTheFirstStart)
{
    SingleInstance first(folder("profile"));
    ASSERT_EQ(first.acquire(), Role::first);
    std::optional<SingleInstance::HandOver> received;
    QObject::connect(&first, &SingleInstance::handedOver, &first,
        [&received](const SingleInstance::HandOver &message) { received = message; });

    SingleInstance later(folder("profile"));
    ASSERT_EQ(later.acquire(), Role::later);
    SingleInstance::HandOver message;
    message.arguments = QStringList { "/usr/bin/tarnwick", "--autostart" };
    message.intents.push_back(
        { LaunchIntentSource::push, QJsonObject { { "todoIndexId", "t1" }, { "n", 2 } } });
    message.intents.push_back({ LaunchIntentSource::widget, QJsonObject { { "message", "todoinsert" } } });
    EXPECT_TRUE(handOverFromAnotherStart(later, message));

    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->arguments, message.arguments);
    ASSERT_EQ(received->intents.size(), 2u);
    EXPECT_EQ(received->intents[0].source, LaunchIntentSource::push);
    EXPECT_EQ(received->intents[0].payload, message.intents[0].payload);
    EXPECT_EQ(received->intents[1].source, LaunchIntentSource::widget);
}

// A first start that crashed left its lock and its socket behind: the next start takes over
// both. One that holds the lock but never answers makes the hand-over fail after the wait.
TEST_F(SingleInstanceTest, LeftoversOfACrashAndASilentFirstStart)
{
    const QString profile = folder("profile");
    QDir().mkpath(profile);
    {
        QFile lock(QDir(profile).filePath("tarnwick.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // Process ids never reach this on Linux: the owner is surely gone.
        lock.write("2147483646\ntarnwick\n" + QHostInfo::localHostName().toUtf8() + "\n");
        QFile socket(SingleInstance::serverNameFor(profile));
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    }
    auto first = std::make_unique<SingleInstance>(profile);
    ASSERT_EQ(first->acquire(), Role::first);
    bool received = false;
    QObject::connect(first.get(), &SingleInstance::handedOver, first.get(), [&received] { received = true; });
    SingleInstance later(profile);
    ASSERT_EQ(later.acquire(), Role::later);
    EXPECT_TRUE(handOverFromAnotherStart(later, {}));
    EXPECT_TRUE(received);
    first.reset();

    QLockFile silent(QDir(profile).filePath("tarnwick.lock"));
    ASSERT_TRUE(silent.tryLock(0));
    SingleInstance waiting(profile);
    ASSERT_EQ(waiting.acquire(), Role::later);
    EXPECT_FALSE(handOverFromAnotherStart(waiting, {}, 100));
}

// The first start brings its window forward and takes the intents as its own; a start at
// login that found it running leaves the window where it is.
TEST_F(SingleInstanceTest, FirstStartActsOnAHandOver)
{
    FakeWindowManager window;
    window.minimizedFlag = true;
    SingleInstance::HandOver message;
    message.arguments = QStringList { "tarnwick" };
    message.intents.push_back({ LaunchIntentSource::widget, QJsonObject { { "message", "openTodo" } } });
    SingleInstance::actOn(message, &window);
    EXPECT_FALSE(window.minimizedFlag);
    EXPECT_EQ(window.calls, (QStringList { "show", "focus" }));
    EXPECT_EQ(LaunchIntentService::instance().bufferedCount(), 1u);

    window.reset();
    message.arguments.append(QStringLiteral("--autostart"));
    SingleInstance::actOn(message, &window);
    EXPECT_TRUE(window.calls.isEmpty());
    const std::vector<LaunchIntent> intents = LaunchIntentService::instance().takeBuffered();
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(intents[1].payload.value("message").toString(), "openTodo");
}

// Only well-formed hand-overs are taken; intents of an unknown source are dropped.
TEST(SingleInstanceMessageTest, DecodeTable)
{
    EXPECT_FALSE(SingleInstance::HandOver::decode("not json\n"));
    EXPECT_FALSE(SingleInstance::HandOver::decode("[1,2]\n"));
    const auto message = SingleInstance::HandOver::decode(
        R"({"arguments":["a","b"],"intents":[{"source":"mail","payload":{}},{"source":"push","payload":{"x":1}},)"
        R"({"source":"widget","payload":3}]})");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->arguments, (QStringList { "a", "b" }));
    ASSERT_EQ(message->intents.size(), 1u);
    EXPECT_EQ(message->intents[0].source, LaunchIntentSource::push);
}
