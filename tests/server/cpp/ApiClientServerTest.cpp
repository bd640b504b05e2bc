#include "ServerTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/calendar/ApiHolidayFetcher.h"
#include "core/net/AppUpdateEntity.h"
#include "core/net/GetBindCodeEntity.h"
#include "core/net/LaunchDialogEntity.h"
#include "core/net/RefreshStateEntity.h"
#include "core/net/StatisticsDataEntity.h"
#include "core/net/TempCosEntity.h"
#include "core/net/TempTokenEntity.h"
#include "core/net/UserInfoEntity.h"

#include <QSignalSpy>

#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
const QString kPath = QStringLiteral("/console/appUpdate/v1");

class ApiClientServerTest : public ServerTest
{
protected:
    DioManager &dio() { return DioManager::instance(); }
    // Starts a call without waiting for it.
    template <typename R> std::shared_ptr<std::optional<BaseEntity<R>>> start(QCoro::Task<BaseEntity<R>> task)
    {
        auto result = std::make_shared<std::optional<BaseEntity<R>>>();
        task.then([result](BaseEntity<R> reply) { *result = std::move(reply); });
        return result;
    }
    template <typename T> static bool finished(const std::shared_ptr<std::optional<T>> &result)
    {
        return processEventsUntil([&] { return result->has_value(); }, 10000);
    }
};
} // namespace

// Every record-typed endpoint answers, signed and decoded, for a signed-in user.
TEST_F(ApiClientServerTest, EndpointsDecodeTheirRecords)
{
    signInOnServer(uniqueUserId());
    EXPECT_EQ(drive(dio().request<RefreshStateEntity>(ApiMethod::GET, "/account/refreshState")).code, 200);
    EXPECT_FALSE(drive(dio().request<TempTokenEntity>(ApiMethod::GET, "/account/pcGetTempToken"))
                     .data->tempToken.isEmpty());
    EXPECT_EQ(drive(dio().request<UserInfoEntity>(ApiMethod::GET, "/account/queryUserInfo/v1")).code, 200);
    EXPECT_EQ(drive(dio().request<TempCosEntity>(ApiMethod::GET, "/other/getCosInfo/v1")).code, 200);
    EXPECT_EQ(drive(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath)).data->lastestVersionCode, 90909);
    EXPECT_EQ(drive(dio().request<LaunchDialogEntity>(ApiMethod::GET, "/console/launchDialog")).data->id, 1);
    EXPECT_EQ(
        drive(dio().request<GetBindCodeEntity>(ApiMethod::GET, "/console/getBindCode")).data->userBindId,
        QStringLiteral("BIND-1"));
    DioManager::RequestArgs<NoData> debug { .params = { { "isDebug", false } } };
    EXPECT_EQ(drive(dio().request<NoData>(ApiMethod::GET, "/console/sendTestMsg", debug)).code, 200);
    QJsonObject range;
    for (const char *prefix : { "focusAndThings", "timeLengthDistributeFrom", "timeLengthDistributeTo" }) {
        range.insert(QLatin1StringView(prefix) + QStringLiteral("Year"), 2025);
        range.insert(QLatin1StringView(prefix) + QStringLiteral("Month"), 3);
        range.insert(QLatin1StringView(prefix) + QStringLiteral("Day"), 5);
    }
    range.insert(QStringLiteral("monthTimeDistributeYear"), 2025);
    range.insert(QStringLiteral("monthTimeDistributeMonth"), 3);
    range.insert(QStringLiteral("yearTimeDistributeYear"), 2025);
    range.insert(QStringLiteral("timeLengthDistributeType"), 0);
    DioManager::RequestArgs<StatisticsDataEntity> stats { .params = range };
    EXPECT_EQ(
        drive(dio().request<StatisticsDataEntity>(ApiMethod::GET, "/statistics/getStatisticsData/v1", stats))
            .data->monthLengthList.size(),
        31);
    DioManager::RequestArgs<NoData> focus { .data
        = { { "todoIndexId", "t-任务" }, { "tomatoType", 1 }, { "startTime", qint64(1700000000000) },
            { "endTime", qint64(1700001500000) } } };
    EXPECT_EQ(
        drive(dio().request<NoData>(ApiMethod::POST, "/statistics/createFocusRecord/v1", focus)).code, 200);
    // The holiday calendar goes through the same client.
    ApiHolidayFetcher holidays;
    const HolidayFetcher::Reply reply = drive(holidays.fetchChineseHoliday());
    EXPECT_EQ(reply.code, 200);
    ASSERT_TRUE(reply.data);
    EXPECT_EQ(reply.data->holidays.first().name, QStringLiteral("元旦"));
}

// A wrong token gives the server's 20002; a request signed with another constant is refused.
TEST_F(ApiClientServerTest, ServerChecksTokenAndSignature)
{
    signInOnServer(uniqueUserId());
    drive(TokenStore::setToken(QStringLiteral("stolen")));
    EXPECT_EQ(drive(dio().request<NoData>(ApiMethod::GET, "/account/refreshState")).code, 20002);
    drive(TokenStore::setToken(token));
    ApiConfig other = ApiConfig::current();
    other.signingConstant = QStringLiteral("SOMEOTHERCONSTANT0000000000000");
    ApiConfig::setCurrent(other);
    EXPECT_EQ(drive(dio().request<NoData>(ApiMethod::GET, "/account/refreshState")).code, 40001);
}

// Retried statuses are sent again after 1 s, 3 s and 5 s; others are not retried.
TEST_F(ApiClientServerTest, RetryRule)
{
    ScopedFakeClock clock(1700000000000);
    QSignalSpy retries(&dio(), &DioManager::retryScheduled);
    const auto retried
        = [&retries](int n) { return processEventsUntil([&] { return retries.size() >= n; }); };
    // 502 four times: four attempts, each wait exactly as long as the rule says, then -1.
    fault(kPath, QStringLiteral("status"), 4, { { "status", 502 } });
    auto failed = start(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath));
    int seen = 0;
    for (const qint64 wait : { 1000, 3000, 5000 }) {
        seen = arrivals(kPath, seen + 1);
        ASSERT_TRUE(retried(seen));
        EXPECT_EQ(retries.last().at(2).toLongLong(), wait);
        clock->advance(wait - 1);
        EXPECT_EQ(arrivals(kPath), seen) << "sent again before " << wait << " ms";
        clock->advance(1);
        EXPECT_EQ(arrivals(kPath, seen + 1), seen + 1);
    }
    ASSERT_TRUE(finished(failed));
    EXPECT_EQ((*failed)->code, -1);
    EXPECT_TRUE((*failed)->message.contains(QStringLiteral("502"))) << (*failed)->message.toStdString();
    EXPECT_EQ(arrivals(kPath), 4);

    // 502 twice, then the answer: success on the third attempt.
    fault(kPath, QStringLiteral("status"), 2, { { "status", 502 } });
    auto recovered = start(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath));
    for (const qint64 wait : { 1000, 3000 }) {
        ASSERT_TRUE(retried(retries.size() + 1));
        clock->advance(wait);
    }
    ASSERT_TRUE(finished(recovered));
    EXPECT_EQ((*recovered)->code, 200);
    EXPECT_EQ(arrivals(kPath), 7);

    // 404 and a dropped connection: the first is final at once, the second is tried again.
    fault(kPath, QStringLiteral("status"), 1, { { "status", 404 } });
    EXPECT_EQ(drive(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath)).code, -1);
    EXPECT_EQ(arrivals(kPath), 8);
    fault(kPath, QStringLiteral("drop"), 1);
    // (Qt itself may send a request again once on a connection closed before any answer; either
    // way the call ends in the server's answer.)
    qsizetype handled = retries.size();
    auto dropped = start(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath));
    ASSERT_TRUE(processEventsUntil([&] {
        if (retries.size() > handled) {
            ++handled;
            clock->advance(1000);
        }
        return dropped->has_value();
    }));
    EXPECT_EQ((*dropped)->code, 200);
    EXPECT_EQ(arrivals(kPath), 10);
}

// A request the server does not answer within the receive time-out: a read is tried again, a
// write that may have been applied is not.
TEST_F(ApiClientServerTest, ReceiveTimeoutRetriesOnlyReads)
{
    ScopedFakeClock clock(1700000000000);
    signInOnServer(uniqueUserId());
    const QString post = QStringLiteral("/statistics/createFocusRecord/v1");
    fault(post, QStringLiteral("hold"), 1);
    DioManager::RequestArgs<NoData> args { .data = { { "todoIndexId", "t" }, { "tomatoType", 1 } } };
    // The server can hold a request before the client has heard that it went out; the fake time
    // runs on only from then, or the connect time-out would end the attempt instead.
    QSignalSpy sent(&dio(), &DioManager::requestSent);
    auto write = start(dio().request<NoData>(ApiMethod::POST, post, args));
    EXPECT_EQ(held(post, 1), 1);
    ASSERT_TRUE(processEventsUntil([&] { return sent.size() == 1; }));
    clock->advance(30000);
    ASSERT_TRUE(finished(write));
    EXPECT_EQ((*write)->code, -1);
    EXPECT_EQ((*write)->message, QStringLiteral("接收超时"));
    clock->advance(10000);
    EXPECT_EQ(arrivals(post), 1);
    release(post);

    fault(kPath, QStringLiteral("hold"), 1);
    QSignalSpy retries(&dio(), &DioManager::retryScheduled);
    auto read = start(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath));
    EXPECT_EQ(held(kPath, 1), 1);
    ASSERT_TRUE(processEventsUntil([&] { return sent.size() == 2; }));
    clock->advance(30000);
    ASSERT_TRUE(processEventsUntil([&] { return retries.size() == 1; }));
    clock->advance(1000);
    ASSERT_TRUE(finished(read));
    EXPECT_EQ((*read)->code, 200);
    EXPECT_EQ(arrivals(kPath), 2);
    release(kPath);
}

// Seven calls at once: six reach the server, the seventh only when one of them ends.
TEST_F(ApiClientServerTest, PoolOfSix)
{
    fault(kPath, QStringLiteral("hold"), 7);
    std::vector<std::shared_ptr<std::optional<BaseEntity<AppUpdateEntity>>>> calls;
    for (int i = 0; i < 7; ++i) {
        calls.push_back(start(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath)));
    }
    EXPECT_EQ(held(kPath, 6), 6);
    EXPECT_EQ(dio().pool().waiting(), 1);
    EXPECT_EQ(arrivals(kPath), 6);
    release(kPath);
    EXPECT_EQ(arrivals(kPath, 7), 7);
    release(kPath, 6);
    for (const auto &call : calls) {
        ASSERT_TRUE(finished(call));
        EXPECT_EQ((*call)->code, 200);
    }
    EXPECT_EQ(dio().pool().inFlight(), 0);
}

// Offline: nothing is sent and the call completes at once with 404.
TEST_F(ApiClientServerTest, OfflineSendsNothing)
{
    network.connected = false;
    int errors = 0;
    DioManager::RequestArgs<AppUpdateEntity> args;
    args.error = [&errors](const ErrorEntity &) { ++errors; };
    const BaseEntity<AppUpdateEntity> reply
        = drive(dio().request<AppUpdateEntity>(ApiMethod::GET, kPath, args));
    EXPECT_EQ(reply.toString(), QStringLiteral("code = 404, message = "));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(arrivals(kPath), 0);
}
