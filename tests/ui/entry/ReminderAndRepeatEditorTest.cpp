#include "../toolkit/ToolkitTestSupport.h"

#include "core/base/SpUtil.h"
#include "core/entry/ReminderValue.h"
#include "ui/entry/NoticeListWidget.h"
#include "ui/entry/RepeatDaySelectWidget.h"
#include "ui/entry/RepeatListWidget.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "common/PixelContrast.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <array>

#include <QAbstractButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class EditorTest : public ToolkitFixture
{
protected:
    // The shown row of `parent` named `name` (rows are rebuilt after every change).
    template <typename T = QWidget> T *shown(QWidget *parent, const QString &name, bool byAccessibleName = false)
    {
        for (T *w : parent->findChildren<T *>()) {
            if (w->isVisible() && (byAccessibleName ? w->accessibleName() : w->objectName()) == name) {
                return w;
            }
        }
        return nullptr;
    }
    QAbstractButton *row(QWidget *parent, const QString &title)
    {
        return shown<QAbstractButton>(parent, title, true);
    }
};
} // namespace

// Value rows join the selection at its end and leave it on a second tap; "不提醒" empties it;
// every change is reported with the whole list.
TEST_F(EditorTest, ReminderRowsReportTheWholeSelection)
{
    QList<QList<qint64>> reports;
    auto *list = new NoticeListWidget(
        TodoNoticeType::dateTime, false, {}, [&](const QList<qint64> &v) { reports << v; }, window);
    list->resize(400, 600);
    list->show();
    settle();
    click(row(list, QStringLiteral("提前1天")));
    click(row(list, QStringLiteral("准时")));
    click(row(list, QStringLiteral("提前1天")));
    click(row(list, QStringLiteral("不提醒")));
    EXPECT_EQ(reports, (QList<QList<qint64>> { { 86400000 }, { 86400000, 0 }, { 0 }, {} }));
}

// A confirmed custom value joins the selection and becomes the first recent value; the strong
// reminder only explains that it is not available.
TEST_F(EditorTest, CustomValueAndStrongReminder)
{
    QList<qint64> last;
    auto *list = new NoticeListWidget(
        TodoNoticeType::dateTime, false, { 0 }, [&](const QList<qint64> &v) { last = v; }, window);
    list->resize(400, 600);
    list->show();
    settle();
    click(row(list, QStringLiteral("自定义")));
    ASSERT_NE(top(), nullptr);
    click(find<QWidget>("sheetPositive"));
    EXPECT_EQ(last, (QList<qint64> { 0, 900000 }));
    EXPECT_EQ(SpUtil::getString(ReminderValue::kRecentDateTimeKey, QString()), QStringLiteral("[900000]"));

    click(row(list, QStringLiteral("强提醒")));
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("强提醒功能暂未开放"));
    auto *strong = shown<MySwitch>(list, QStringLiteral("strongSwitch"));
    ASSERT_NE(strong, nullptr);
    EXPECT_FALSE(strong->value());
}

// Rows that do not apply to the mode are covered: all four without a repeat, only the period
// for spaced repetition.
TEST_F(EditorTest, RepeatRowsCoveredByMode)
{
    const struct
    {
        qint64 mode;
        int covered;
    } rows[] = { { 0, 4 }, { 1, 0 }, { 4, 0 }, { 5, 1 } };
    for (const auto &r : rows) {
        TodoRepeatDto rule;
        rule.repeatMode = r.mode;
        auto *editor = new RepeatListWidget(rule, [](const TodoRepeatDto &) {}, window);
        editor->resize(420, 900);
        editor->show();
        settle();
        int covered = 0;
        for (QWidget *w : editor->findChildren<QWidget *>(QStringLiteral("repeatRowVeil"))) {
            covered += w->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(covered, r.covered) << r.mode;
        delete editor;
    }
}

// Weekdays chosen under 每周 survive a visit to 每月; choosing the last day of the month explains
// "🔚".
TEST_F(EditorTest, RepeatModesKeepTheirDays)
{
    TodoRepeatDto reported;
    TodoRepeatDto rule;
    rule.selectedWeeks = { 1 };
    rule.selectedMonths = { 9 };
    auto *editor = new RepeatListWidget(rule, [&](const TodoRepeatDto &r) { reported = r; }, window);
    editor->resize(420, 900);
    editor->show();
    settle();
    click(shown(editor, QStringLiteral("repeatMode2")));
    auto *weeks = shown<RepeatDaySelectWidget>(editor, QStringLiteral("weekSelect"));
    ASSERT_NE(weeks, nullptr);
    QTest::mouseClick(weeks, Qt::LeftButton, {}, weeks->circleRect(7).center().toPoint());
    settle();
    EXPECT_EQ(reported.selectedWeeks, (QList<qint64> { 1, 7 }));
    click(shown(editor, QStringLiteral("repeatMode3")));
    auto *months = shown<RepeatDaySelectWidget>(editor, QStringLiteral("monthSelect"));
    ASSERT_NE(months, nullptr);
    QTest::mouseClick(months, Qt::LeftButton, {}, months->circleRect(32).center().toPoint());
    settle();
    EXPECT_EQ(reported.selectedMonths, (QList<qint64> { 9, 32 }));
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("“🔚”代表每月的最后一天"));
    // Every character of it has a glyph in the application's fonts, an emoji font among them: the
    // sign showed as an empty box where none was installed.
    QTextLayout layout(toasts.last().second, ToolkitTheme::font(ToolkitTheme::data().bodyMedium));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            EXPECT_NE(glyph, 0u) << "a character with no glyph in " << run.rawFont().familyName().toStdString();
        }
    }
    click(shown(editor, QStringLiteral("repeatMode2")));
    EXPECT_EQ(reported.repeatMode, 2);
    EXPECT_EQ(reported.selectedWeeks, (QList<qint64> { 1, 7 }));
}

// The last-day toggle after "31" shows its sign, not the empty box of a glyph no font has: its
// middle differs from the same circle with a character no font carries (most desktops have no
// emoji font, this machine included).
TEST_F(EditorTest, LastDayToggleShowsItsSign)
{
    auto *months = RepeatDaySelectWidget::months({}, {}, window);
    months->resize(420, months->heightForWidth(420));
    months->show();
    settle();
    const QRect circle = months->circleRect(32).toAlignedRect();
    const QImage shown = months->grab(circle).toImage();
    // The same circle with a character that no font has: what a missing glyph looks like.
    QImage missing(shown.size(), shown.format());
    missing.fill(shown.pixelColor(1, 1));
    {
        QPainter p(&missing);
        p.setFont(ToolkitTheme::font(ToolkitTheme::data().bodySmall));
        p.setPen(ToolkitTheme::color(ToolkitTheme::data().paint.text));
        p.drawText(QRectF(QPointF(0, 0), months->circleRect(32).size()), Qt::AlignCenter,
            QString::fromUcs4(std::array<char32_t, 1> { U'\U000F0000' }.data(), 1));
    }
    // The middle of the circle, clear of its ring.
    const QRect middle = shown.rect().adjusted(circle.width() / 4, circle.height() / 4, -circle.width() / 4,
        -circle.height() / 4);
    EXPECT_NE(shown.copy(middle), missing.copy(middle)) << "the last-day toggle shows an empty box";
    EXPECT_GT(glyphContrast(shown, middle, shown.pixelColor(1, 1)), 3.0) << "nothing drawn";
}
