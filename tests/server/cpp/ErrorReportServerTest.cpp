#include "ServerTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/shell/ErrorGuardTestSupport.h"
#include "core/shell/ErrorReporter.h"
#include "core/shell/HttpErrorReportHandler.h"
#include "core/shell/InitAppUtil.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class ErrorReportServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        Clock::setInstance(&clock);
    }
    void TearDown() override
    {
        ErrorReporter::install(nullptr);
        Clock::setInstance(nullptr);
        ServerTest::TearDown();
    }
    QJsonArray reportsOf(qint64 userId, int atLeast)
    {
        return control(QStringLiteral("/__test/errorReports"), { { QStringLiteral("userId"), userId },
                                                                    { QStringLiteral("atLeast"), atLeast } })
            .value(QStringLiteral("reports"))
            .toArray();
    }

    FakeClock clock { 1700000000000 };
};

} // namespace

// With the privacy consent stored, the release reporter posts an exception that reached the event
// loop to the server, with the user stored at start and the platform as headers and the report as
// a JSON object; the same error again within 3000 ms is dropped, at 3000 ms it is sent again.
TEST_F(ErrorReportServerTest, AnUncaughtErrorIsPostedAndARepeatWithin3sDropped)
{
    const qint64 user = uniqueUserId();
    QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), user));
    QCoro::waitFor(SpUtil::putBool(InitAppUtil::kPrivacyKey, true));
    std::unique_ptr<ErrorReporter> reporter(InitAppUtil::installErrorReporting(ErrorReportOptions::release()));
    ASSERT_NE(reporter, nullptr);
    ASSERT_EQ(ErrorReporter::installed(), reporter.get());
    auto *http = dynamic_cast<HttpErrorReportHandler *>(reporter->handler());
    ASSERT_NE(http, nullptr);
    QSignalSpy sent(http, &HttpErrorReportHandler::finished);
    QSignalSpy dropped(reporter.get(), &ErrorReporter::droppedRepeat);
    // A sign-in after the start does not change whose report it is.
    QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), user + 1));

    EXPECT_FALSE(deliverThrowingEvent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.count() == 1; }, 10000));
    EXPECT_TRUE(sent.first().first().toBool());
    QJsonArray reports = reportsOf(user, 1);
    ASSERT_EQ(reports.size(), 1);
    const QJsonObject first = reports.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("platform")).toString(), QStringLiteral("windows"));
    const QJsonObject body = first.value(QStringLiteral("body")).toObject();
    EXPECT_EQ(body.value(QStringLiteral("error")).toString(), QStringLiteral("std::runtime_error: 磁盘已满"));
    EXPECT_EQ(body.value(QStringLiteral("stackTrace")).toString(),
        QStringLiteral("delivering MouseButtonRelease to QObject \"saveButton\""));
    EXPECT_TRUE(body.value(QStringLiteral("deviceParameters")).isObject());
    EXPECT_TRUE(body.value(QStringLiteral("applicationParameters")).isObject());
    EXPECT_EQ(body.value(QStringLiteral("customParameters")).toObject(), QJsonObject());

    clock.advance(2999);
    EXPECT_FALSE(deliverThrowingEvent());
    EXPECT_EQ(dropped.count(), 1);
    clock.advance(1);
    deliverThrowingEvent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.count() == 2; }, 10000));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(reportsOf(user, 2).size(), 2);
}
