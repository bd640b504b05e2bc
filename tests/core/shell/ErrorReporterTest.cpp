#include "ErrorGuardTestSupport.h"
#include "ShellTestSupport.h"

#include "core/shell/ConsoleErrorReportHandler.h"
#include "core/shell/ErrorReporter.h"
#include "core/shell/InitAppUtil.h"

#include <QtGlobal>

#include <stdexcept>
#include <thread>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class ErrorReporterTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        ErrorReporter::install(nullptr);
        ShellFixture::TearDown();
    }
};
} // namespace

// Without the stored consent (the desktop never stores it) nothing is installed: an exception
// reaching the event loop passes on as before and no report is made. With it, this development
// build prints the report on the console and the event loop goes on.
TEST_F(ErrorReporterTest, OnlyTheConsentInstallsTheReporter)
{
    EXPECT_EQ(InitAppUtil::installErrorReporting(ErrorReportOptions::forThisBuild()), nullptr);
    EXPECT_EQ(ErrorReporter::installed(), nullptr);
    EXPECT_THROW(deliverThrowingEvent(), std::runtime_error);
    EXPECT_FALSE(logged(QStringLiteral("未捕获的错误")));

    QCoro::waitFor(SpUtil::putBool(InitAppUtil::kPrivacyKey, true));
    std::unique_ptr<ErrorReporter> reporter(InitAppUtil::installErrorReporting(ErrorReportOptions::forThisBuild()));
    ASSERT_NE(reporter, nullptr);
    EXPECT_EQ(reporter->options().handler, ErrorReportOptions::Handler::console);
    EXPECT_NE(dynamic_cast<ConsoleErrorReportHandler *>(reporter->handler()), nullptr);
    EXPECT_FALSE(deliverThrowingEvent());
    EXPECT_TRUE(logged(QStringLiteral("未捕获的错误: std::runtime_error: 磁盘已满")));
}

// What ends the process is reported before it ends: an exception that reaches the top of a worker
// thread, and a fatal Qt message. Each dies in a child process of its own, where the console
// handler prints the report.
TEST(ErrorReporterDeathTest, WhatEndsTheProcessIsReportedFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto install = [] {
        LogUtil::setSink({});
        LogUtil::setEnabled(true);
        ErrorReporter::install(
            new ErrorReporter(ErrorReportOptions::development(), std::make_unique<ConsoleErrorReportHandler>()));
    };
    EXPECT_DEATH(
        {
            install();
            std::thread([] { throw std::runtime_error("工作线程出错"); }).join();
        },
        "未捕获的错误: std::runtime_error: 工作线程出错");
    EXPECT_DEATH(
        {
            install();
            qFatal("致命错误 %d", 42);
        },
        "未捕获的错误: qFatal: 致命错误 42");
}
