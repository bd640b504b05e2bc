#include "core/base/SpUtil.h"
#include "core/entry/ReminderListState.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
constexpr auto dt = TodoNoticeType::dateTime;
constexpr auto date = TodoNoticeType::date;

class ReminderValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QCoro::waitFor(SpUtil::initAt(dir.path() + QStringLiteral("/settings.json")));
    }
    void TearDown() override { SpUtil::resetForTests(); }

    static QStringList titles(const ReminderListState &list)
    {
        QStringList out;
        for (const auto &row : list.rows()) {
            out.append(row.title);
        }
        return out;
    }
    static QStringList selectedTitles(const ReminderListState &list)
    {
        QStringList out;
        for (const auto &row : list.rows()) {
            if (row.selected) {
                out.append(row.title);
            }
        }
        return out;
    }

    QTemporaryDir dir;
    const QDateTime afternoon { QDate(2025, 3, 9), QTime(14, 20) };
};
} // namespace

// Each value reads the same in the summary, the list and the recent section as the user is told
// elsewhere: minutes before a start time, or days before a date at a time of day.
TEST_F(ReminderValueTest, Wording)
{
    struct Case
    {
        qint64 value;
        TodoNoticeType type;
        const char *summary, *row, *recent;
    };
    const Case cases[] = {
        { 0, dt, "准时", "准时", "准时" },
        { 30000, dt, "准时", "准时", "准时" },
        { 60000, dt, "提前1分钟", "提前1分钟", "提前 1 分钟" },
        { 3600000, dt, "提前1小时", "提前1小时", "提前 60 分钟" },
        { 5400000, dt, "提前1小时30分钟", "提前1小时30分钟", "提前 90 分钟" },
        { 86400000, dt, "提前1天", "提前1天", "提前 1440 分钟" },
        { 93900000, dt, "提前1天2小时5分钟", "提前1天2小时5分钟", "提前 1565 分钟" },
        { 32400000, date, "当天", "当天（09:00）", "当天（09:00）" },
        { 90000000, date, "提前1天", "提前 1 天（01:00）", "提前 1 天（01:00）" },
        { 97200000, date, "提前1天", "提前 1 天（03:00）", "提前 1 天（03:00）" },
        { 7 * 86400000LL + 15 * 3600000LL, date, "提前7天", "提前 7 天（15:00）", "提前 7 天（15:00）" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ReminderValue::summaryItem(c.value, c.type), QString::fromUtf8(c.summary));
        EXPECT_EQ(ReminderValue::valueRow(c.value, c.type), QString::fromUtf8(c.row));
        EXPECT_EQ(ReminderValue::recentRow(c.value, c.type), QString::fromUtf8(c.recent));
    }
}

// The stored list is summarised ascending and joined by ", "; a damaged text or odd entries never
// fail: what is not a number is left out, fractions are cut.
TEST_F(ReminderValueTest, StoredListSummaryAndEncoding)
{
    EXPECT_EQ(ReminderValue::noticeList2Str(QStringLiteral("[86400000,0]"), dt), QStringLiteral("准时, 提前1天"));
    EXPECT_EQ(ReminderValue::noticeList2Str(QStringLiteral("[]"), dt), QString());
    EXPECT_EQ(ReminderValue::noticeList2Str(QStringLiteral("[32400000]"), date), QStringLiteral("当天"));
    for (const char *damaged : { "", "oops", "{\"a\":1}", "[1,", "null", "300000" }) {
        EXPECT_EQ(ReminderValue::noticeList2Str(QString::fromUtf8(damaged), dt), QString()) << damaged;
        EXPECT_TRUE(ReminderValue::decode(QString::fromUtf8(damaged)).isEmpty()) << damaged;
    }
    EXPECT_EQ(ReminderValue::decode(QStringLiteral("[190000.9,\"x\",null,true,[1],300000]")),
        (QList<qint64> { 190000, 300000 }));
    EXPECT_EQ(ReminderValue::noticeList2Str(QStringLiteral("[300000,190000.9,\"x\"]"), dt),
        QStringLiteral("提前3分钟, 提前5分钟"));
    const QList<qint64> values { 86400000, 0, 93900000 };
    EXPECT_EQ(ReminderValue::encode(values), QStringLiteral("[86400000,0,93900000]"));
    EXPECT_EQ(ReminderValue::decode(ReminderValue::encode(values)), values);
    EXPECT_EQ(ReminderValue::encode({}), QStringLiteral("[]"));
}

// A timed task without reminders offers the five presets; a date-only task offers the same day
// and 1, 2, 3 and 7 days before at the next hour (midnight after 23:00); a stored value that is
// not a preset gets its own row in order.
TEST_F(ReminderValueTest, RowsOfANewList)
{
    const ReminderListState timed(dt, false, {}, afternoon);
    EXPECT_EQ(titles(timed), (QStringList { "不提醒", "准时", "提前5分钟", "提前30分钟", "提前1小时", "提前1天", "自定义",
                                 "强提醒" }));
    EXPECT_EQ(selectedTitles(timed), QStringList { "不提醒" });
    EXPECT_EQ(timed.rows().last().subtitle, QStringLiteral("每分钟提醒一次，直到完成或延后"));

    const ReminderListState dated(date, true, { 32400000 }, afternoon);
    EXPECT_EQ(titles(dated), (QStringList { "不提醒", "当天（09:00）", "当天（15:00）", "提前 1 天（15:00）",
                                 "提前 2 天（15:00）", "提前 3 天（15:00）", "提前 7 天（15:00）", "自定义", "强提醒" }));
    // The strong reminder shows as it was given; the list never changes it.
    EXPECT_EQ(selectedTitles(dated), (QStringList { "当天（09:00）", "强提醒" }));

    const ReminderListState late(date, false, {}, QDateTime(QDate(2025, 3, 9), QTime(23, 30)));
    EXPECT_EQ(late.presets(), (QList<qint64> { 0, 86400000, 2 * 86400000LL, 3 * 86400000LL, 7 * 86400000LL }));
}

// Rows change the selection in the order of the taps; a value tapped again leaves (every copy of
// it, should the stored list repeat one); "不提醒" clears.
TEST_F(ReminderValueTest, SelectionFollowsTaps)
{
    ReminderListState list(dt, false, {}, afternoon);
    list.toggleValue(86400000);
    EXPECT_EQ(list.selected(), QList<qint64> { 86400000 });
    list.toggleValue(0);
    EXPECT_EQ(list.selected(), (QList<qint64> { 86400000, 0 }));
    EXPECT_EQ(ReminderValue::noticeList2Str(ReminderValue::encode(list.selected()), dt), QStringLiteral("准时, 提前1天"));
    list.addRecent(0);
    EXPECT_EQ(list.selected(), (QList<qint64> { 86400000, 0 }));
    list.toggleValue(86400000);
    EXPECT_EQ(list.selected(), QList<qint64> { 0 });
    list.selectNone();
    EXPECT_TRUE(list.selected().isEmpty());

    ReminderListState repeated(dt, false, { 300000, 300000 }, afternoon);
    repeated.toggleValue(300000);
    EXPECT_TRUE(repeated.selected().isEmpty());
}

// A confirmed custom value joins the selection and goes first in the reading's recent list, once;
// a later list shows the three most recent ascending, without the values its task already had.
// A damaged stored list is left alone and shows no recent section.
TEST_F(ReminderValueTest, CustomValuesAndRecentList)
{
    {
        ReminderListState list(dt, false, {}, afternoon);
        QCoro::waitFor(list.confirmCustom(1 * 1440 + 2 * 60 + 5));
        EXPECT_EQ(list.selected(), QList<qint64> { 93900000 });
        QCoro::waitFor(list.confirmCustom(15));
        QCoro::waitFor(list.confirmCustom(1565));
        EXPECT_EQ(list.selected(), (QList<qint64> { 93900000, 900000 }));
    }
    EXPECT_EQ(SpUtil::getString(ReminderValue::kRecentDateTimeKey, {}), QStringLiteral("[93900000,900000]"));
    EXPECT_FALSE(SpUtil::contains(ReminderValue::kRecentDateKey).value_or(false));

    const ReminderListState later(dt, false, {}, afternoon);
    QStringList recent;
    for (const auto &row : later.rows()) {
        if (row.kind == ReminderListState::Row::Kind::recent) {
            recent.append(row.title);
            EXPECT_FALSE(row.selected);
        }
    }
    EXPECT_EQ(recent, (QStringList { "提前 15 分钟", "提前 1565 分钟" }));
    EXPECT_TRUE(titles(later).contains(QStringLiteral("最近使用")));

    QCoro::waitFor(SpUtil::putString(ReminderValue::kRecentDateTimeKey, QStringLiteral("[1,2,3,4,2.5,\"x\"]")));
    EXPECT_EQ(ReminderValue::recentlyUsed(dt, {}), (QList<qint64> { 1, 2, 3 }));
    EXPECT_EQ(ReminderValue::recentlyUsed(dt, { 2 }), (QList<qint64> { 1, 3, 4 }));

    for (const char *damaged : { "oops", "" }) {
        QCoro::waitFor(SpUtil::putString(ReminderValue::kRecentDateTimeKey, QString::fromUtf8(damaged)));
        ReminderListState list(dt, false, {}, afternoon);
        EXPECT_FALSE(titles(list).contains(QStringLiteral("最近使用")));
        QCoro::waitFor(list.confirmCustom(20));
        EXPECT_EQ(list.selected(), QList<qint64> { 1200000 });
        EXPECT_EQ(SpUtil::getString(ReminderValue::kRecentDateTimeKey, QStringLiteral("-")), QString::fromUtf8(damaged));
    }
}
