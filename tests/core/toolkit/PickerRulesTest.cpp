// The widget-free rules of the date pickers, the tree guides, the reminder wheels and the colour
// picker.
#include "core/calendar/CalendarCellRule.h"
#include "core/toolkit/ColorPickerRule.h"
#include "core/toolkit/DatePickerRule.h"
#include "core/toolkit/TimeWheelRule.h"
#include "core/toolkit/TreeGuideRule.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
using Kind = CalendarCellRule::LabelKind;
using Badge = CalendarCellRule::Badge;

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}
} // namespace

// The lunar line under a day number: which label wins, and nothing outside the lunar tables.
TEST(CalendarCellRule, DayLabelTable)
{
    struct Row
    {
        QDate date;
        QString text;
        Kind kind;
    };
    const Row rows[] = {
        { d(2024, 2, 10), QStringLiteral("春节"), Kind::festival }, // traditional festival
        { d(2024, 2, 4), QStringLiteral("立春"), Kind::festival }, // solar term
        { d(2024, 10, 1), QStringLiteral("国庆节"), Kind::festival }, // Gregorian festival
        { d(2024, 5, 12), QStringLiteral("母亲节"), Kind::festival }, // special festival
        { d(2024, 2, 11), QStringLiteral("初二"), Kind::lunarDay },
        { d(2024, 3, 10), QStringLiteral("二月"), Kind::lunarDay }, // first lunar day: the month's name
        { d(2020, 5, 23), QStringLiteral("闰四月"), Kind::lunarDay }, // first day of a leap month
        { d(1888, 2, 12), QStringLiteral("春节"), Kind::festival }, // first day of the tables
        { d(2111, 12, 31), QStringLiteral("腊月"), Kind::lunarDay }, // last day of the tables
        { d(1888, 2, 11), QString(), Kind::none },
        { d(2112, 1, 1), QString(), Kind::none },
        { d(1, 1, 1), QString(), Kind::none },
        { QDate(), QString(), Kind::none },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.date.toString(Qt::ISODate).toStdString());
        const CalendarCellRule::DayLabel label = CalendarCellRule::dayLabel(row.date);
        EXPECT_EQ(label.text, row.text);
        EXPECT_EQ(label.kind, row.kind);
    }
}

// Today's circle, selection, range opacity and the 休/班 badge of a day cell.
TEST(CalendarCellRule, DayCellDecisions)
{
    const QDate today = d(2024, 2, 10);
    const QDate lo = CalendarCellRule::earliestDate();
    const QDate hi = CalendarCellRule::latestDate();

    auto cell = CalendarCellRule::dayCell(today, {}, today, lo, hi, 1, true);
    EXPECT_TRUE(cell.today);
    EXPECT_TRUE(cell.todayCircle);
    EXPECT_FALSE(cell.selected);
    EXPECT_EQ(cell.day, 10);
    EXPECT_EQ(cell.label.text, QStringLiteral("春节"));
    EXPECT_EQ(cell.badge, Badge::rest);

    cell = CalendarCellRule::dayCell(today, { d(2024, 2, 1), today }, today, lo, hi, 0, true);
    EXPECT_TRUE(cell.selected);
    EXPECT_FALSE(cell.todayCircle) << "the picker's selection replaces today's circle";
    EXPECT_EQ(cell.badge, Badge::none);

    cell = CalendarCellRule::dayCell(d(2024, 2, 18), { today }, today, lo, hi, 2, true);
    EXPECT_FALSE(cell.today);
    EXPECT_FALSE(cell.selected);
    EXPECT_EQ(cell.badge, Badge::work);
    EXPECT_EQ(CalendarCellRule::badgeText(cell.badge), QStringLiteral("班"));

    cell = CalendarCellRule::dayCell(d(2024, 2, 18), {}, today, lo, hi, 2, false);
    EXPECT_EQ(cell.badge, Badge::none) << "no badge in a user interface that is not Chinese";

    // The reachable range: its first and last days in full, a day beyond either at 0.3.
    struct Range
    {
        QDate date;
        double opacity;
    };
    for (const Range &r : { Range { d(1900, 1, 1), 1.0 }, Range { d(1899, 12, 31), 0.3 },
             Range { d(2100, 12, 31), 1.0 }, Range { d(2101, 1, 1), 0.3 } }) {
        cell = CalendarCellRule::dayCell(r.date, {}, today, lo, hi, 0, true);
        EXPECT_EQ(cell.opacity, r.opacity) << r.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cell.inRange, r.opacity == 1.0);
    }
}

// Month, year and decade cells of the month picker and of the date dialog.
TEST(CalendarCellRule, PeriodCells)
{
    const QDate lo = CalendarCellRule::earliestDate();
    const QDate hi = CalendarCellRule::latestDate();
    const QList<QDate> selected { d(2024, 3, 5), d(2031, 1, 1) };

    auto cell
        = CalendarCellRule::monthPickerPeriodCell(DateRangePickerView::year, d(2024, 3, 1), selected, lo, hi);
    EXPECT_EQ(cell.text, QStringLiteral("3"));
    EXPECT_TRUE(cell.selected);
    cell = CalendarCellRule::monthPickerPeriodCell(
        DateRangePickerView::decade, d(2031, 1, 1), selected, lo, hi);
    EXPECT_EQ(cell.text, QStringLiteral("2031"));
    EXPECT_TRUE(cell.selected) << "any selected date selects its year";
    cell = CalendarCellRule::monthPickerPeriodCell(
        DateRangePickerView::century, d(2020, 1, 1), selected, lo, hi);
    EXPECT_EQ(cell.text, QStringLiteral("2020 - 2029"));
    EXPECT_TRUE(cell.selected);
    cell = CalendarCellRule::monthPickerPeriodCell(
        DateRangePickerView::century, d(2030, 1, 1), selected, lo, hi);
    EXPECT_FALSE(cell.selected) << "only the first selected date selects a decade";
    cell = CalendarCellRule::monthPickerPeriodCell(DateRangePickerView::century, d(2020, 1, 1), {}, lo, hi);
    EXPECT_FALSE(cell.selected);
    cell = CalendarCellRule::monthPickerPeriodCell(DateRangePickerView::decade, d(1899, 1, 1), {}, lo, hi);
    EXPECT_EQ(cell.opacity, 0.3);

    cell = CalendarCellRule::dialogPeriodCell(DateRangePickerView::year, d(2024, 3, 1), d(2024, 3, 5));
    EXPECT_EQ(cell.text, QStringLiteral("3月"));
    EXPECT_TRUE(cell.selected);
    cell = CalendarCellRule::dialogPeriodCell(DateRangePickerView::year, d(2023, 3, 1), d(2024, 3, 5));
    EXPECT_FALSE(cell.selected);
    cell = CalendarCellRule::dialogPeriodCell(DateRangePickerView::century, d(2020, 1, 1), d(2024, 3, 5));
    EXPECT_EQ(cell.text, QStringLiteral("2020 - 2029"));
    EXPECT_TRUE(cell.selected);
}

// Pages, cells, headers and moving between pages of the pickers.
TEST(DatePickerRule, PagesAndSlots)
{
    EXPECT_EQ(DatePickerRule::pageStart(DateRangePickerView::month, d(2024, 2, 17)), d(2024, 2, 1));
    EXPECT_EQ(DatePickerRule::pageStart(DateRangePickerView::decade, d(2024, 2, 17)), d(2020, 1, 1));
    EXPECT_EQ(DatePickerRule::pageStart(DateRangePickerView::century, d(2024, 2, 17)), d(2000, 1, 1));
    EXPECT_EQ(DatePickerRule::shiftPage(DateRangePickerView::month, d(2024, 1, 1), -1), d(2023, 12, 1));
    EXPECT_EQ(DatePickerRule::shiftPage(DateRangePickerView::decade, d(2020, 1, 1), 1), d(2030, 1, 1));

    // February 2024 starts on a Thursday.
    auto cells = DatePickerRule::pageSlots(DateRangePickerView::month, d(2024, 2, 1), 7);
    ASSERT_EQ(cells.size(), 42);
    EXPECT_EQ(cells.first().date, d(2024, 1, 28));
    EXPECT_FALSE(cells.first().inPage);
    EXPECT_EQ(cells.at(4).date, d(2024, 2, 1));
    EXPECT_TRUE(cells.at(4).inPage);
    EXPECT_EQ(
        DatePickerRule::pageSlots(DateRangePickerView::month, d(2024, 2, 1), 1).first().date, d(2024, 1, 29));
    // A month that starts on the first day of the week starts in the first slot.
    EXPECT_EQ(
        DatePickerRule::pageSlots(DateRangePickerView::month, d(2024, 9, 1), 7).first().date, d(2024, 9, 1));

    cells = DatePickerRule::pageSlots(DateRangePickerView::decade, d(2020, 1, 1), 7);
    ASSERT_EQ(cells.size(), 12);
    EXPECT_EQ(cells.first().date, d(2019, 1, 1));
    EXPECT_FALSE(cells.first().inPage);
    EXPECT_TRUE(cells.at(10).inPage);
    EXPECT_FALSE(cells.last().inPage);
    EXPECT_EQ(
        DatePickerRule::pageSlots(DateRangePickerView::century, d(2000, 1, 1), 7).at(3).date, d(2020, 1, 1));

    EXPECT_EQ(DatePickerRule::weekdayNames(7).join(QString()), QStringLiteral("日一二三四五六"));
    EXPECT_EQ(DatePickerRule::weekdayNames(1).join(QString()), QStringLiteral("一二三四五六日"));
    EXPECT_EQ(
        DatePickerRule::headerText(DateRangePickerView::month, d(2024, 2, 1)), QStringLiteral("2024年2月"));
    EXPECT_EQ(DatePickerRule::headerText(DateRangePickerView::century, d(2000, 1, 1)),
        QStringLiteral("2000 - 2099"));

    // The arrows stop at the pages that hold no reachable day.
    const QDate lo = CalendarCellRule::earliestDate();
    const QDate hi = CalendarCellRule::latestDate();
    EXPECT_TRUE(DatePickerRule::pageReachable(DateRangePickerView::month, d(1900, 1, 1), lo, hi));
    EXPECT_FALSE(DatePickerRule::pageReachable(DateRangePickerView::month, d(1899, 12, 1), lo, hi));
    EXPECT_TRUE(DatePickerRule::pageReachable(DateRangePickerView::month, d(2100, 12, 1), lo, hi));
    EXPECT_FALSE(DatePickerRule::pageReachable(DateRangePickerView::month, d(2101, 1, 1), lo, hi));
    EXPECT_TRUE(DatePickerRule::pageReachable(DateRangePickerView::century, d(1800, 1, 1), lo, hi) == false);
    EXPECT_TRUE(DatePickerRule::pageReachable(DateRangePickerView::century, d(2100, 1, 1), lo, hi));
}

// Picking a range by taps: start, end (the earlier date first), then a new range.
TEST(DatePickerRule, RangeTaps)
{
    using R = DatePickerRule::Range;
    EXPECT_EQ(DatePickerRule::nextRange(R {}, d(2024, 2, 10)), (R { d(2024, 2, 10), QDate() }));
    EXPECT_EQ(DatePickerRule::nextRange(R { d(2024, 2, 10), QDate() }, d(2024, 2, 15)),
        (R { d(2024, 2, 10), d(2024, 2, 15) }));
    EXPECT_EQ(DatePickerRule::nextRange(R { d(2024, 2, 10), QDate() }, d(2024, 2, 3)),
        (R { d(2024, 2, 3), d(2024, 2, 10) }));
    EXPECT_EQ(DatePickerRule::nextRange(R { d(2024, 2, 10), QDate() }, d(2024, 2, 10)),
        (R { d(2024, 2, 10), d(2024, 2, 10) }));
    EXPECT_EQ(DatePickerRule::nextRange(R { d(2024, 2, 10), d(2024, 2, 15) }, d(2024, 3, 1)),
        (R { d(2024, 3, 1), QDate() }));
}

namespace {
// root ""
// ├ a
// │ ├ a1
// │ └ a2
// ├ b
// └ c
//   └ c1
//     └ c1x
TreeGuideRule::Table sampleTree(const QString &rootId = QString())
{
    TreeGuideRule::Table t;
    t.insert(rootId, { std::nullopt, { "a", "b", "c" } });
    t.insert("a", { QString(), { "a1", "a2" } });
    t.insert("a1", { QStringLiteral("a"), {} });
    t.insert("a2", { QStringLiteral("a"), {} });
    t.insert("b", { QString(), {} });
    t.insert("c", { QString(), { "c1" } });
    t.insert("c1", { QStringLiteral("c"), { "c1x" } });
    t.insert("c1x", { QStringLiteral("c1"), {} });
    return t;
}

// ├ └ │ and blank, as the columns of one row.
QString draw(const QList<TreeGuideRule::Column> &columns)
{
    QString out;
    for (const auto &c : columns) {
        if (c.blank) {
            out += QLatin1Char(' ');
        } else if (c.joint) {
            out += c.endsAtMiddle ? QStringLiteral("└") : QStringLiteral("├");
        } else {
            out += c.endsAtMiddle ? QStringLiteral("╵") : QStringLiteral("│");
        }
    }
    return out;
}
} // namespace

// The guide columns of every row of a small tree, under a root with an empty id and with one of
// its own (the shared-category trees): children with an empty parent id find the root either way.
TEST(TreeGuideRule, ColumnsOfEveryRow)
{
    struct Row
    {
        const char *id;
        int depth;
        const char *guides;
    };
    const Row rows[] = {
        { "a", 1, "├" },
        { "a1", 2, "│├" },
        { "a2", 2, "│└" },
        { "b", 1, "├" },
        { "c", 1, "└" },
        { "c1", 2, " └" },
        { "c1x", 3, "  └" },
    };
    for (const QString &rootId : { QString(), QStringLiteral("shared-root") }) {
        const TreeGuideRule::Table t = sampleTree(rootId);
        EXPECT_TRUE(TreeGuideRule::columns(t, rootId, rootId, 0).isEmpty());
        for (const Row &row : rows) {
            EXPECT_EQ(draw(TreeGuideRule::columns(t, rootId, QString::fromUtf8(row.id), row.depth)),
                QString::fromUtf8(row.guides))
                << row.id << " under root '" << rootId.toStdString() << "'";
        }
        EXPECT_EQ(TreeGuideRule::ancestors(t, rootId, QStringLiteral("c1x")),
            (QStringList { rootId, QStringLiteral("c"), QStringLiteral("c1") }));
    }
}

// Parent ids that name no node, and a loop of parent ids, end the upward walk.
TEST(TreeGuideRule, BrokenParentsEndTheWalk)
{
    TreeGuideRule::Table t = sampleTree();
    t.insert("orphan", { QStringLiteral("missing"), {} });
    EXPECT_EQ(TreeGuideRule::resolveParent(t, QString(), QStringLiteral("orphan")), std::nullopt);
    // Without ancestors no column is blank and none ends early.
    EXPECT_EQ(draw(TreeGuideRule::columns(t, QString(), QStringLiteral("orphan"), 2)), QStringLiteral("│├"));

    t.insert("x", { QStringLiteral("y"), { "y" } });
    t.insert("y", { QStringLiteral("x"), { "x" } });
    EXPECT_EQ(
        TreeGuideRule::ancestors(t, QString(), QStringLiteral("x")), (QStringList { QStringLiteral("y") }));
    EXPECT_EQ(TreeGuideRule::columns(t, QString(), QStringLiteral("x"), 3).size(), 3);
}

// Start positions, looping reductions and the reported minutes of the reminder wheels.
TEST(TimeWheelRule, PositionsAndMinutes)
{
    using P = TimeWheelRule::Positions;
    EXPECT_EQ(TimeWheelRule::startPositions(15), (P { 0, 0, 15 }));
    EXPECT_EQ(TimeWheelRule::startPositions(1530), (P { 1, 1, 30 }));
    EXPECT_EQ(TimeWheelRule::startPositions(-5), (P { 0, 0, 0 }));
    EXPECT_EQ(TimeWheelRule::reduce(-1, 60), 59);
    EXPECT_EQ(TimeWheelRule::reduce(125, 24), 5);
    // The minute wheel turned from 59 to the next item reads 0 and the hour stays.
    EXPECT_EQ(TimeWheelRule::totalMinutes(P { 0, 3, 60 }, 100), 180);
    EXPECT_EQ(TimeWheelRule::totalMinutes(P { -1, 0, 0 }, 100), 99 * 1440);

    // A reminder 150 days ahead keeps its 150 days instead of reading 50.
    const int start = 150 * 1440 + 90;
    EXPECT_EQ(TimeWheelRule::dayCount(start), 151);
    EXPECT_EQ(
        TimeWheelRule::totalMinutes(TimeWheelRule::startPositions(start), TimeWheelRule::dayCount(start)),
        start);
    EXPECT_EQ(TimeWheelRule::dayCount(99 * 1440), 100);

    EXPECT_EQ(TimeWheelRule::label(5, true), QStringLiteral("05"));
    EXPECT_EQ(TimeWheelRule::label(5, false), QStringLiteral("5"));
}

// Within 150 ms of a mouse-wheel scroll a wheel moves at most one item per report.
TEST(TimeWheelRule, MouseWheelStepLimit)
{
    const qint64 now = 10'000'000;
    struct Row
    {
        int stored, reported;
        qint64 lastWheelUs;
        int expected;
    };
    const Row rows[] = {
        { 5, 8, now - 100'000, 6 },
        { 5, 2, now - 100'000, 4 },
        { 5, 6, now - 100'000, 6 },
        { 5, 4, now - 100'000, 4 },
        { 5, 8, now - 149'999, 6 },
        { 5, 8, now - 150'000, 8 },
        { 5, 8, 0, 8 },
    };
    for (const Row &r : rows) {
        EXPECT_EQ(TimeWheelRule::limitStep(r.stored, r.reported, r.lastWheelUs, now), r.expected)
            << r.stored << " -> " << r.reported << " wheel at " << r.lastWheelUs;
    }
}

// Preset tiles, their marking, the preview and stored texts, and a grey chroma gradient.
TEST(ColorPickerRule, TilesTextsAndGradients)
{
    const Argb tenth = ColorPickerRule::tileColor(9);
    const Hct hct = Hct::fromArgb(tenth);
    EXPECT_NEAR(hct.hue(), 90, 1.5);
    EXPECT_NEAR(hct.tone(), 50, 0.5);
    EXPECT_EQ(ColorPickerRule::tileIndexOf(tenth), 9);
    EXPECT_EQ(ColorPickerRule::tileIndexOf(0xff3c9566), -1);

    EXPECT_EQ(ColorPickerRule::previewText(0xff3c9566), QStringLiteral("# FF3C9566"));
    EXPECT_EQ(ColorPickerRule::previewText(0x0a0b0c0d), QStringLiteral("# A0B0C0D"));
    EXPECT_EQ(ColorPickerRule::colorText(0xff3c9566), QStringLiteral("ff3c9566"));

    const QList<Argb> hues = ColorPickerRule::hueGradient(0, 40);
    ASSERT_EQ(hues.size(), 360);
    for (Argb c : hues) {
        EXPECT_EQ(c, hues.first()) << "chroma 0 flattens the hue track to one grey";
    }
    EXPECT_EQ((hues.first() >> 16) & 0xff, hues.first() & 0xff);
    EXPECT_EQ(ColorPickerRule::chromaGradient(90, 50).size(), 150);
    EXPECT_EQ(ColorPickerRule::toneGradient(90, 50).size(), 100);
}
