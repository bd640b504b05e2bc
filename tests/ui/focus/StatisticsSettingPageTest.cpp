#include "../toolkit/ToolkitTestSupport.h"

#include "common/Drive.h"
#include "core/base/SpUtil.h"
#include "core/net/DioManager.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/TokenStore.h"
#include "ui/focus/StatisticsBarChart.h"
#include "ui/focus/StatisticsCardSubWidget.h"
#include "ui/focus/StatisticsPieChart.h"
#include "ui/focus/StatisticsRankedList.h"
#include "ui/focus/StatisticsSettingPage.h"

#include <QAbstractButton>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <deque>
#include <memory>

namespace tarnwick::test {
namespace {

// Answers the statistics requests in the order the test releases them, recording each query.
class HeldStatisticsDio : public DioManager
{
public:
    QList<QJsonObject> queries;

    // The reply of the `index`-th request (from 0), delivered now or as soon as it is asked.
    void answer(int index, RawReply reply)
    {
        m_replies[index] = std::move(reply);
        if (index < int(m_gates.size()) && m_gates[std::size_t(index)]) {
            m_gates[std::size_t(index)]->start(0);
        }
    }

    // Every request still waiting gets a transport failure, so no fetch is left suspended.
    void releaseAll()
    {
        for (std::size_t i = 0; i < m_gates.size(); ++i) {
            if (m_gates[i] && !m_replies.contains(int(i))) {
                answer(int(i), RawReply { RawReply::Kind::Failure, 0, QStringLiteral("closed"), {} });
            }
        }
    }

protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        const int index = int(queries.size());
        queries.append(exchange.params);
        m_gates.resize(std::size_t(index + 1));
        if (!m_replies.contains(index)) {
            auto gate = std::make_unique<QTimer>();
            gate->setSingleShot(true);
            QTimer *raw = gate.get();
            m_gates[std::size_t(index)] = std::move(gate);
            co_await qCoro(raw, &QTimer::timeout);
        }
        co_return m_replies.value(index);
    }

private:
    QMap<int, RawReply> m_replies;
    std::vector<std::unique_ptr<QTimer>> m_gates;
};

DioManager::RawReply envelope(const QJsonObject &body)
{
    return { DioManager::RawReply::Kind::Ok, 200, {}, QJsonDocument(body).toJson() };
}

// How far the nearest point of `box` lies from `centre`.
double gapTo(QPointF centre, const QRectF &box)
{
    const double dx = std::max({ box.left() - centre.x(), centre.x() - box.right(), 0.0 });
    const double dy = std::max({ box.top() - centre.y(), centre.y() - box.bottom(), 0.0 });
    return std::hypot(dx, dy);
}

// Badges placed round a ring: each inside `bounds`, off the ring, and apart from every other.
void expectBadgesClear(
    const QList<QRectF> &badges, const QRectF &bounds, QPointF centre, double ring, const QString &where)
{
    for (int i = 0; i < badges.size(); ++i) {
        if (badges[i].isEmpty()) {
            continue;
        }
        EXPECT_TRUE(bounds.contains(badges[i])) << where.toStdString() << " badge " << i;
        EXPECT_GE(gapTo(centre, badges[i]), ring) << where.toStdString() << " badge " << i;
        for (int j = i + 1; j < badges.size(); ++j) {
            EXPECT_FALSE(badges[i].intersects(badges[j]))
                << where.toStdString() << " badges " << i << ", " << j;
        }
    }
}

// A statistics reply: the all-time count, one distribution, the week's hours and a month and year
// whose largest values are `monthTop` and `yearTop`.
DioManager::RawReply statistics(
    qint64 totalTimes, const QList<std::pair<QString, qint64>> &items, qint64 monthTop, qint64 yearTop)
{
    StatisticsDataEntity data;
    data.totalFocusDict = { totalTimes, 5400, 2 };
    data.dayFocusDict.dayFocusTimes = 1;
    data.dayFocusDict.dayFocusLength = 1500;
    data.dayFocusDict.strDayFocusLength = QStringLiteral("比前一天多 5 分钟");
    for (const auto &[title, length] : items) {
        data.timeLengthDistributeList.append({ title, length });
    }
    data.focusAverageList = QList<qint64>(24, 0);
    data.focusAverageList[9] = 1500;
    data.monthLengthList = QList<qint64>(31, 0);
    data.monthLengthList[8] = monthTop;
    data.yearLengthList = QList<qint64>(12, 0);
    data.yearLengthList[2] = yearTop;
    return envelope({ { "code", 200 }, { "msg", "ok" }, { "data", data.toJson() } });
}

class StatisticsSettingPageTest : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        TokenStore::resetForTests();
        drive(TokenStore::init(
            std::make_unique<FileSecretBackend>(dir.path() + QStringLiteral("/secrets.json"))));
        DioManager::setInstance(&dio);
    }
    void TearDown() override
    {
        dio.releaseAll();
        settle();
        delete page;
        settle();
        DioManager::setInstance(nullptr);
        TokenStore::resetForTests();
        ToolkitFixture::TearDown();
    }
    void signIn()
    {
        drive(SpUtil::putInt(QStringLiteral("userId"), 42));
        drive(TokenStore::setToken(QStringLiteral("tok")));
    }
    void showPage(int width = 1280)
    {
        openWindow(width, 800);
        page = new StatisticsSettingPage(window);
        page->resize(window->size());
        page->show();
        settle();
    }
    QString title(const char *name) { return page->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    QStringList figures(const char *card)
    {
        QStringList out;
        for (auto *f : page->findChild<QWidget *>(QString::fromLatin1(card))
                           ->findChildren<StatisticsCardSubWidget *>()) {
            out << f->value() + QLatin1Char('|') + f->hint();
        }
        return out;
    }
    bool cardsShown() { return page->findChild<QWidget *>(QStringLiteral("statisticsCards"))->isVisible(); }
    // A new page on a window `width` wide, showing `items` as its distribution.
    void showAnsweredPage(int width, const QList<std::pair<QString, qint64>> &items = {})
    {
        delete page;
        page = nullptr;
        showPage(width);
        dio.answer(int(dio.queries.size()) - 1, statistics(1, items, 30000, 90000));
        settle();
    }

    HeldStatisticsDio dio;
    StatisticsSettingPage *page = nullptr;
};

} // namespace

// Signed out at the first frame: no request, and the sign-in prompt takes the body's place.
TEST_F(StatisticsSettingPageTest, SignedOutShowsThePromptAndFetchesNothing)
{
    showPage();
    settle();
    EXPECT_TRUE(dio.queries.isEmpty());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("statisticsSignedOut"))->isVisible());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("statisticsRefresh"))->isVisible());
}

// Signed in: after the first frame one request carries today's periods; the body stays empty
// until the reply, then every card shows its figures and the charts hold the reply's values.
TEST_F(StatisticsSettingPageTest, FirstReplyFillsEveryCard)
{
    signIn();
    showPage();
    ASSERT_EQ(dio.queries.size(), 1);
    EXPECT_EQ(dio.queries[0].value("focusAndThingsDay").toInt(), 9);
    EXPECT_EQ(dio.queries[0].value("timeLengthDistributeFromMonth").toInt(), 3);
    EXPECT_EQ(dio.queries[0].value("timeLengthDistributeFromDay").toInt(), 2);
    EXPECT_FALSE(cardsShown());
    EXPECT_EQ(title("statisticsDayCardTitle"), QStringLiteral("当日 · 今天"));
    EXPECT_EQ(title("statisticsDistributionCardTitle"), QStringLiteral("专注时长分布 · 03-02 ~ 今天"));

    dio.answer(
        0, statistics(3, { { "读书", 600 }, { "写作", 300 }, { "跑步", 100 }, { "杂事", 5 } }, 30000, 90000));
    settle();
    ASSERT_TRUE(cardsShown());
    EXPECT_EQ(figures("statisticsTotalCard"), QStringList({ "3|", "1h30m|", "2|" }));
    EXPECT_EQ(figures("statisticsDayCard"), QStringList({ "1|", "25m|比前一天多 5 分钟", "0|" }));
    EXPECT_EQ(page->pieChart()->sectionTitles(), QStringList({ "读书", "写作", "跑步" }));
    EXPECT_EQ(page->rankedList()->rows().size(), 4);
    EXPECT_EQ(page->hourChart()->values()[9], 1500);
    EXPECT_EQ(page->hourChart()->maxY(), 3600);
    EXPECT_EQ(page->monthChart()->maxY(), 43200);
    EXPECT_EQ(page->yearChart()->maxY(), 172800);
    EXPECT_EQ(page->monthChart()->values().size(), 31);
    EXPECT_EQ(page->hourChart()->bottomLabels().first(), QStringLiteral("00:00"));
    page->hourChart()->showToolTipFor(9);
    EXPECT_TRUE(page->hourChart()->toolTipText().startsWith(QStringLiteral("9:00-10:00")));
}

// Replies arriving out of order: the month moved back twice; the reply of the earlier fetch
// arriving last is dropped, so the figures belong to the month the label shows.
TEST_F(StatisticsSettingPageTest, StaleRepliesAreDropped)
{
    signIn();
    showPage();
    dio.answer(0, statistics(1, {}, 0, 0));
    settle();
    page->moveMonthFocusTime(-1);
    page->moveMonthFocusTime(-1);
    ASSERT_EQ(dio.queries.size(), 3);
    EXPECT_EQ(dio.queries[2].value("monthTimeDistributeMonth").toInt(), 1);
    EXPECT_EQ(title("statisticsMonthCardTitle"), QStringLiteral("月度专注时长分布 · 1月"));

    dio.answer(2, statistics(3, {}, 90000, 0));
    settle();
    dio.answer(1, statistics(2, {}, 30000, 0));
    settle();
    EXPECT_EQ(figures("statisticsTotalCard").first(), QStringLiteral("3|"));
    EXPECT_EQ(page->monthChart()->maxY(), 86400);
    EXPECT_EQ(page->state().monthTimeDistributeMonth, 1);
}

// A refused request shows the server's message and keeps the figures of the last reply.
TEST_F(StatisticsSettingPageTest, RefusalKeepsTheLastReply)
{
    signIn();
    showPage();
    dio.answer(0, statistics(4, {}, 0, 0));
    settle();
    page->moveYearFocusTime(-1);
    dio.answer(1, envelope({ { "code", 500 }, { "msg", "统计服务繁忙" } }));
    settle();
    EXPECT_EQ(toasts.last().second, QStringLiteral("统计服务繁忙"));
    EXPECT_EQ(figures("statisticsTotalCard").first(), QStringLiteral("4|"));
    EXPECT_EQ(title("statisticsYearCardTitle"), QStringLiteral("年度专注时长分布 · 2024年"));
}

// A distribution whose lengths are all 0 draws no pie section and no row, and the month axis
// keeps its half hours.
TEST_F(StatisticsSettingPageTest, ZeroTotalAndHalfHourLabels)
{
    signIn();
    showPage();
    dio.answer(0, statistics(0, { { "读书", 0 }, { "写作", 0 } }, 0, 0));
    settle();
    EXPECT_TRUE(page->pieChart()->sectionTitles().isEmpty());
    EXPECT_TRUE(page->rankedList()->rows().isEmpty());
    EXPECT_EQ(page->monthChart()->leftLabels().mid(0, 4), QStringList({ "0h", "0.5h", "1h", "1.5h" }));
    page->pieChart()->grab();
}

// Grouping and ranges: a new grouping and a new range fetch again; confirming the range the
// dialog opened with, or the grouping already shown, fetches nothing.
TEST_F(StatisticsSettingPageTest, GroupingAndRangeFetch)
{
    signIn();
    showPage();
    page->setDistributeType(2);
    ASSERT_EQ(dio.queries.size(), 2);
    EXPECT_EQ(dio.queries[1].value("timeLengthDistributeType").toInt(), 2);
    page->setDistributeType(2);
    page->pickRange(DateRangeSelection { page->state().rangeFrom(), page->state().rangeTo() });
    EXPECT_EQ(dio.queries.size(), 2);
    page->pickRange(DateRangeSelection { QDate(2025, 3, 1), QDate() });
    ASSERT_EQ(dio.queries.size(), 3);
    EXPECT_EQ(dio.queries[2].value("timeLengthDistributeToDay").toInt(), 1);
    EXPECT_EQ(title("statisticsDistributionCardTitle"), QStringLiteral("专注时长分布 · 03-01"));
}

// The range dialog confirmed without a pick keeps the range and fetches nothing.
TEST_F(StatisticsSettingPageTest, RangeDialogOkWithoutAPickChangesNothing)
{
    signIn();
    showPage();
    const qsizetype asked = dio.queries.size();
    const QDate from = page->state().rangeFrom();
    const QDate to = page->state().rangeTo();
    QAbstractButton *date = nullptr;
    for (auto *b : page->findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == QStringLiteral("选择日期范围")) {
            date = b;
        }
    }
    ASSERT_NE(date, nullptr);
    click(date);
    ASSERT_NE(find<QWidget>("dialogOk"), nullptr) << "the range dialog is open";
    click(find<QWidget>("dialogOk"));
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(page->state().rangeFrom(), from);
    EXPECT_EQ(page->state().rangeTo(), to);
    EXPECT_EQ(dio.queries.size(), asked);
}

// The cards sit in three columns on a large window and in one on a small one.
TEST_F(StatisticsSettingPageTest, ColumnsFollowTheWidthClass)
{
    signIn();
    for (const auto &[width, columns] : { std::pair(1280, 3), std::pair(900, 2), std::pair(600, 1) }) {
        delete page;
        page = nullptr;
        showPage(width);
        dio.answer(int(dio.queries.size()) - 1, statistics(1, {}, 0, 0));
        settle();
        QSet<int> xs;
        for (const char *name : { "statisticsTotalCard", "statisticsDayCard", "statisticsDistributionCard",
                 "statisticsHourCard", "statisticsMonthCard", "statisticsYearCard" }) {
            xs.insert(page->findChild<QWidget *>(QString::fromLatin1(name))->x());
        }
        EXPECT_EQ(xs.size(), columns) << width;
    }
}

// The labels under and left of the bars are painted whole, inside their square chart, outside the
// plot and clear of each other, and the first and last of each axis are there, on every width
// the page lays out.
TEST_F(StatisticsSettingPageTest, AxisLabelsStayInsideAndApart)
{
    signIn();
    for (int width : { 1280, 1000, 900, 768, 700, 600 }) {
        showAnsweredPage(width);
        const struct
        {
            StatisticsBarChart *chart;
            int count;
            const char *first;
            const char *last;
        } charts[] = {
            { page->hourChart(), 24, "00:00", "23:00" },
            { page->monthChart(), 16, "1", "31" },
            { page->yearChart(), 12, "1月", "12月" },
        };
        for (const auto &c : charts) {
            const QString where = QStringLiteral("%1 px, %2").arg(width).arg(c.chart->objectName());
            EXPECT_EQ(c.chart->height(), c.chart->width()) << where.toStdString();
            const QList<StatisticsBarChart::DrawnLabel> labels = c.chart->drawnBottomLabels();
            ASSERT_EQ(labels.size(), c.count) << where.toStdString();
            EXPECT_EQ(labels.first().text, QString::fromUtf8(c.first)) << where.toStdString();
            EXPECT_EQ(labels.last().text, QString::fromUtf8(c.last)) << where.toStdString();
            const QRectF inside(c.chart->rect());
            for (int i = 0; i < labels.size(); ++i) {
                const QRectF box = labels[i].outline.boundingRect();
                EXPECT_TRUE(inside.contains(box))
                    << where.toStdString() << " " << labels[i].text.toStdString();
                EXPECT_GE(box.top(), c.chart->chart()->plotArea().bottom()) << where.toStdString();
                if (i > 0) {
                    EXPECT_FALSE(labels[i - 1].outline.intersects(labels[i].outline))
                        << where.toStdString() << " " << labels[i].text.toStdString();
                }
            }
            const QList<StatisticsBarChart::DrawnLabel> left = c.chart->drawnLeftLabels();
            ASSERT_EQ(left.size(), 13) << where.toStdString();
            EXPECT_EQ(left.first().text, c.chart->leftLabels().first()) << where.toStdString();
            EXPECT_EQ(left.last().text, c.chart->leftLabels().last()) << where.toStdString();
            for (int i = 0; i < left.size(); ++i) {
                const QRectF box = left[i].outline.boundingRect();
                EXPECT_TRUE(inside.contains(box)) << where.toStdString() << " " << left[i].text.toStdString();
                EXPECT_LE(box.right(), c.chart->chart()->plotArea().left()) << where.toStdString();
                if (i > 0) {
                    EXPECT_FALSE(left[i - 1].outline.intersects(left[i].outline))
                        << where.toStdString() << " " << left[i].text.toStdString();
                }
            }
        }
    }
}

// On a chart too narrow for every turned hour label, every n-th is painted and none covers the next.
TEST_F(StatisticsSettingPageTest, NarrowHourChartThinsItsLabels)
{
    StatisticsBarChart chart(StatisticsBarChart::Options {
        .first = 0,
        .count = 24,
        .barWidth = 10,
        .bottomReserved = 28,
        .bottomAngle = -75,
        .leftLabel = &StatisticsChartModel::hourAxisLabel,
        .bottomLabel = &StatisticsChartModel::hourBottomLabel,
        .toolTip = {},
    });
    chart.resize(160, 160);
    chart.show();
    settle();
    const QList<StatisticsBarChart::DrawnLabel> labels = chart.drawnBottomLabels();
    ASSERT_GE(labels.size(), 2);
    EXPECT_LT(labels.size(), 24);
    EXPECT_EQ(labels.first().text, QStringLiteral("00:00"));
    for (int i = 1; i < labels.size(); ++i) {
        EXPECT_FALSE(labels[i - 1].outline.intersects(labels[i].outline)) << i;
        EXPECT_TRUE(QRectF(chart.rect()).contains(labels[i].outline.boundingRect())) << i;
    }
}

// The pie's box keeps its ratio after the reply fills the page, and its badges stay inside the
// chart, off the ring and apart from each other at every width the page lays out, each section
// keeping its badge.
TEST_F(StatisticsSettingPageTest, PieBadgesClearTheRing)
{
    signIn();
    const QList<std::pair<QString, qint64>> items = { { "准备季度汇报材料", 27000 }, { "阅读", 14400 },
        { "学习日语", 9000 }, { "整理项目文档", 5400 }, { "健身计划", 1800 }, { "回复邮件", 300 } };
    for (int width : { 1280, 1000, 900, 768, 700, 600, 420 }) {
        showAnsweredPage(width, items);
        StatisticsPieChart *pie = page->pieChart();
        // The box keeps its 1.6 ratio once the reply has filled the page.
        EXPECT_EQ(pie->height(), pie->heightForWidth(pie->width())) << width;
        const QList<QRectF> badges = pie->badgeRects();

        ASSERT_EQ(badges.size(), 5) << width;
        for (const QRectF &badge : badges) {
            EXPECT_FALSE(badge.isEmpty()) << width;
        }
        expectBadgesClear(badges, QRectF(pie->rect()), pie->chart()->plotArea().center(), pie->ringRadius(),
            QString::number(width));
    }
}

// Crowded and edge-on sections: badges beside the ring's horizontal sit clear of it; where a side
// has no room for all, only the smallest sections' badges give way and the rest stay clear.
TEST_F(StatisticsSettingPageTest, BadgePlacementMakesRoom)
{
    const QRectF bounds(0, 0, 300, 188);
    const QPointF centre = bounds.center();
    const struct
    {
        const char *name;
        double ring;
        QList<double> angles;
        QList<double> values;
        int placed;
    } cases[] = {
        { "edge-on", 60, { 90, 270 }, { 1, 1 }, 2 },
        { "near the top", 50, { 2, 358, 6, 354 }, { 4, 3, 2, 1 }, 4 },
        { "crowded right", 54, { 10, 30, 50, 70, 90, 110, 130, 150, 170, 175 },
            { 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 }, -1 },
        { "thirty slices", 40, {}, {}, -1 },
    };
    for (auto c : cases) {
        if (c.angles.isEmpty()) {
            for (int i = 0; i < 30; ++i) {
                c.angles.append(i * 12 + 6);
                c.values.append(30 - i);
            }
        }
        const QList<QRectF> badges
            = StatisticsPieChart::placeBadges(bounds, centre, c.ring, c.ring + 32, c.angles, c.values);
        ASSERT_EQ(badges.size(), c.angles.size()) << c.name;
        expectBadgesClear(badges, bounds, centre, c.ring, QString::fromUtf8(c.name));
        // Per side of the centre: no hidden badge belongs to a larger section than a shown one.
        int placed = 0;
        double smallestShown[2] = { 1e9, 1e9 };
        double largestHidden[2] = { -1, -1 };
        for (int i = 0; i < badges.size(); ++i) {
            const int side = c.angles[i] <= 180 ? 0 : 1;
            if (badges[i].isEmpty()) {
                largestHidden[side] = std::max(largestHidden[side], c.values[i]);
            } else {
                ++placed;
                smallestShown[side] = std::min(smallestShown[side], c.values[i]);
            }
        }
        EXPECT_GT(smallestShown[0], largestHidden[0]) << c.name;
        EXPECT_GT(smallestShown[1], largestHidden[1]) << c.name;
        if (c.placed >= 0) {
            EXPECT_EQ(placed, c.placed) << c.name;
        } else {
            EXPECT_GE(placed, 4) << c.name;
            EXPECT_LT(placed, badges.size()) << c.name;
        }
    }
}

} // namespace tarnwick::test
