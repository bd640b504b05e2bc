#pragma once

#include "core/base/FakeClock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace tarnwick::test {

// A fresh settings store, provider container and fake clock for each test, and the log lines
// written meanwhile.
class CalendarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(m_dir.path() + "/settings.json")), nullptr);
        m_providers.emplace();
        m_clock.emplace(at(2024, 3, 8, 9, 0));
        LogUtil::setEnabled(true);
        LogUtil::setSink([this](LogUtil::Level, const QString &line) { logLines.append(line); });
    }

    void TearDown() override
    {
        LogUtil::setSink({});
        LogUtil::setEnabled(TARNWICK_DEVELOPMENT != 0);
        // Providers may hold timers of the clock: they go first.
        m_providers.reset();
        m_clock.reset();
        SpUtil::resetForTests();
    }

    static QDateTime at(int y, int m, int d, int hour = 0, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(hour, minute, second));
    }
    FakeClock &clock() { return m_clock->clock; }
    void setWeekStart(int weekStartFrom) { QCoro::waitFor(SpUtil::putInt("week_start_from", weekStartFrom)); }

    QStringList logLines;

private:
    QTemporaryDir m_dir;
    std::optional<ScopedProviderContainer> m_providers;
    std::optional<ScopedFakeClock> m_clock;
};

} // namespace tarnwick::test
