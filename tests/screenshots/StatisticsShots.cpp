// Pictures of the focus statistics page: signed in with a week of figures from a fake server,
// and signed out.
#include "ScreenshotRegistry.h"

#include "core/base/SpUtil.h"
#include "core/net/DioManager.h"
#include "core/net/StatisticsDataEntity.h"
#include "core/net/TokenStore.h"
#include "ui/focus/StatisticsSettingPage.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>

namespace tarnwick::shots {

namespace {

// Answers the statistics request with figures of a few weeks of focus on six tasks.
class StatisticsShotDio : public DioManager
{
protected:
    // The request is unnamed and never looked at, so whatever the page asks for gets this same
    // successful envelope. The figures pass through toJson, so they reach the caller as a reply
    // body and not as a ready entity.
    QCoro::Task<RawReply> exchange(Exchange) override
    {
        StatisticsDataEntity data;
        data.totalFocusDict = { 186, 251400, 74 };
        data.dayFocusDict = { 4, 5400, 3, QStringLiteral("比前一天多 1 次"),
            QStringLiteral("比前一天多 25 分钟"), QStringLiteral("与前一天持平"), 1, 1, 0 };
        const std::pair<const char *, qint64> items[]
            = { { "准备季度汇报材料", 27000 }, { "阅读《深度工作》", 14400 }, { "学习日语", 9000 },
                  { "整理项目文档", 5400 }, { "健身计划", 1800 }, { "回复邮件", 300 } };
        for (const auto &[title, length] : items) {
            data.timeLengthDistributeList.append({ QString::fromUtf8(title), length });
        }
        data.focusAverageList = { 0, 0, 0, 0, 0, 0, 0, 120, 600, 1500, 2100, 1800, 600, 300, 1200, 2400, 2700,
            1500, 300, 600, 1500, 1800, 900, 120 };
        // Fills 31 entries, of which only the first nine are above zero. Day 1 gives 37 % 11 = 4,
        // so 4 * 1800 + 900 = 8100; day 3 gives 111 % 11 = 1, so 2700. The remainders of days 1 to
        // 9 all differ, so no two of these days are equal.
        for (int day = 1; day <= 31; ++day) {
            data.monthLengthList.append(day > 9 ? 0 : qint64((day * 37 % 11) * 1800 + 900));
        }
        data.yearLengthList = { 144000, 118800, 97200, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        const QJsonObject envelope { { "code", 200 }, { "msg", "ok" }, { "data", data.toJson() } };
        co_return RawReply { RawReply::Kind::Ok, 200, {},
            QJsonDocument(envelope).toJson(QJsonDocument::Compact) };
    }
};

void statisticsPage(ShotContext &c, bool signedIn)
{
    if (signedIn) {
        // Static because setInstance takes a plain pointer and the page may still send requests
        // after this function has returned.
        static StatisticsShotDio dio;
        DioManager::setInstance(&dio);
        // Both old values are read before they are overwritten. They are locals, so the clean-up
        // below captures them by value. A missing userId is put back as -1.
        const qint64 before = SpUtil::getInt(QStringLiteral("userId"), -1);
        const QString token = TokenStore::token();
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), 20250309));
        QCoro::waitFor(TokenStore::setToken(QStringLiteral("screenshot-token")));
        c.afterwards([before, token] {
            DioManager::setInstance(nullptr);
            QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), before));
            QCoro::waitFor(TokenStore::setToken(token));
        });
    }
    // Built only after the fake and the sign-in are in place, so that nothing it does on
    // construction meets the earlier state.
    auto *page = new StatisticsSettingPage;
    // The page is laid straight over the workspace, and a child widget does not paint a background
    // by itself, so what lies beneath would show through.
    page->setAutoFillBackground(true);
    c.place(page, c.page()->rect());
}

} // namespace

std::vector<Shot> statisticsShots()
{
    const Screen signedIn { [](ShotContext &c) { statisticsPage(c, true); }, QStringLiteral("StatisticsSettingPage"),
        {}, true };
    const Screen signedOut { [](ShotContext &c) { statisticsPage(c, false); },
        QStringLiteral("StatisticsSettingPage"), {}, true };
    // The dark flag follows the size, so a dark picture at the wide size has to spell out kWide.
    return {
        { QStringLiteral("statistics-page"), signedIn },
        { QStringLiteral("dark-statistics-page"), signedIn, kWide, true },
        { QStringLiteral("narrow-statistics-page"), signedIn, kNarrow },
        { QStringLiteral("medium-statistics-page"), signedIn, QSize(900, 800) },
        { QStringLiteral("dark-narrow-statistics-page"), signedIn, kNarrow, true },
        { QStringLiteral("dark-statistics-page-signed-out"), signedOut, kWide, true },
    };
}

} // namespace tarnwick::shots
