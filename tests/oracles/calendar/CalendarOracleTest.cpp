// Compares the lunar conversion and the solar terms with the values lunar-javascript computed
// (written by write-expected.js into the folder named by CALENDAR_ORACLE_DIR).
#include "core/calendar/LunarUtil.h"
#include "core/calendar/SolarTermUtil.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

using namespace tarnwick;

namespace {

QString oracleFile(const char *name)
{
    const QByteArray dir = qgetenv("CALENDAR_ORACLE_DIR");
    return dir.isEmpty() ? QString() : QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name);
}

QList<QByteArray> readLines(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the expected values " << path.toStdString()
                      << " (set CALENDAR_ORACLE_DIR; the calendar_oracle_expected test writes them)";
        return {};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Where the truncated theory puts a term moment on the other side of midnight than the
// independent library does: year, the library's text, ours.
struct TermException
{
    int year;
    const char *expected;
    const char *ours;
};
const TermException kTermExceptions[] = {
    { 1979, "19790120大寒", "19790121大寒" }, // ours: 1979-01-21 00:00 (UTC+8)
};

} // namespace

// Every day from 1888-02-12 to 2111-12-31 converts to the same lunar date as in the library.
TEST(CalendarOracle, EveryDayConvertsToTheSameLunarDate)
{
    const QList<QByteArray> lines = readLines(oracleFile("lunar.txt"));
    QDate day(1888, 2, 12);
    const QDate last(2111, 12, 31);
    ASSERT_EQ(lines.size(), day.daysTo(last) + 1);
    int mismatches = 0;
    for (const QByteArray &line : lines) {
        int year = 0, month = 0, lunarDay = 0;
        ASSERT_EQ(std::sscanf(line.constData(), "%d %d %d", &year, &month, &lunarDay), 3) << line.constData();
        const LunarDate expected { year, month < 0 ? -month : month, lunarDay, month < 0 ? 1 : 0 };
        const LunarDate actual = LunarUtil::solarToLunar(day.year(), day.month(), day.day());
        if (!(actual == expected) && ++mismatches <= 20) {
            ADD_FAILURE() << day.toString(Qt::ISODate).toStdString() << ": expected " << expected.year << '/'
                          << expected.month << '/' << expected.day << (expected.leap ? " leap" : "")
                          << ", got " << actual.year << '/' << actual.month << '/' << actual.day
                          << (actual.leap ? " leap" : "");
        }
        day = day.addDays(1);
    }
    EXPECT_EQ(mismatches, 0);
}

// "除夕" falls exactly on the last day of each lunar year 1900-2099, on no other day.
TEST(CalendarOracle, NewYearsEveIsTheLastDayOfEveryLunarYear)
{
    const QList<QByteArray> lines = readLines(oracleFile("lunar.txt"));
    ASSERT_FALSE(lines.isEmpty());
    QDate day(1888, 2, 12);
    int eves = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i, day = day.addDays(1)) {
        int year = 0, month = 0, lunarDay = 0, nextYear = 0, nextMonth = 0, nextDay = 0;
        std::sscanf(lines[i].constData(), "%d %d %d", &year, &month, &lunarDay);
        std::sscanf(lines[i + 1].constData(), "%d %d %d", &nextYear, &nextMonth, &nextDay);
        const bool lastDayOfYear = nextYear == year + 1;
        const bool expectEve = lastDayOfYear && year >= 1900 && year <= 2099;
        const QString festival
            = LunarUtil::getTraditionFestival(year, month < 0 ? -month : month, lunarDay, month < 0 ? 1 : 0);
        EXPECT_EQ(festival == QStringLiteral("除夕"), expectEve) << day.toString(Qt::ISODate).toStdString();
        eves += expectEve ? 1 : 0;
    }
    EXPECT_EQ(eves, 200);
}

// The 24 solar terms of every year 1890-2110 fall on the library's dates, except the listed
// moments that lie within minutes of midnight.
TEST(CalendarOracle, SolarTermsOfEveryYear)
{
    const QList<QByteArray> lines = readLines(oracleFile("solar-terms.txt"));
    ASSERT_EQ(lines.size(), 2110 - 1890 + 1);
    QSet<QString> exceptionsSeen;
    for (const QByteArray &line : lines) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '));
        ASSERT_EQ(fields.size(), 25) << line.constData();
        const int year = fields.first().toInt();
        // Our list runs 立春 … 冬至, 小寒, 大寒 as well.
        const QStringList ours = SolarTermUtil::getSolarTerms(year);
        for (int i = 0; i < 24; ++i) {
            const QString &expected = fields.at(i + 1);
            const QString &actual = ours.at(i);
            if (expected == actual) {
                continue;
            }
            bool listed = false;
            for (const TermException &e : kTermExceptions) {
                if (e.year == year && expected == QString::fromUtf8(e.expected)
                    && actual == QString::fromUtf8(e.ours)) {
                    listed = true;
                    exceptionsSeen.insert(expected);
                }
            }
            EXPECT_TRUE(listed) << year << ": expected " << expected.toStdString() << ", got "
                                << actual.toStdString();
        }
    }
    // A listed exception that no longer differs is stale.
    for (const TermException &e : kTermExceptions) {
        EXPECT_TRUE(exceptionsSeen.contains(QString::fromUtf8(e.expected))) << e.expected << " now agrees";
    }
}
