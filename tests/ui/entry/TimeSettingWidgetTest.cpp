#include "../toolkit/ToolkitTestSupport.h"

#include "core/base/ProviderContainer.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "ui/entry/TimeSettingItemWidget.h"
#include "ui/entry/TimeSettingWidget.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DateRangePicker.h"
#include "ui/toolkit/FitScrollArea.h"
#include "ui/toolkit/MonthCalendarWidget.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class TimeSettingWidgetTest : public ToolkitFixture
{
protected:
    InputtingCoreDataNotifier &pending() { return globalProviderContainer().read(inputtingCoreDataProvider); }
    TimeSettingWidget *sheet() { return find<TimeSettingWidget>("timeSettingWidget"); }
    static Todo existingTask()
    {
        Todo t;
        t.todoIndexId = QStringLiteral("t1");
        t.title = QStringLiteral("周会");
        t.dateYear = 2025;
        t.dateMonth = 3;
        t.dateDay = 12;
        t.timeHour = 10;
        t.timeMinute = 0;
        t.todoNoticeList = QStringLiteral("[0]");
        return t;
    }
};
} // namespace

// Opened for an existing task, a quick choice hands back the changed task and leaves the entry
// panel's pending entry alone; opened for the pending entry, the choice reaches it by hand.
TEST_F(TimeSettingWidgetTest, QuickChoiceTouchesThePendingEntryOnlyWhenEditingIt)
{
    const Todo before = pending().value();
    std::optional<Todo> changed;
    BottomSheetUtil::showSelectTaskDateTime(window, [&](const Todo &t) { changed = t; }, existingTask());
    ASSERT_NE(sheet(), nullptr);
    click(find<QWidget>("quickTomorrow"));
    EXPECT_EQ(top(), nullptr);
    ASSERT_TRUE(changed);
    EXPECT_EQ(QDate(int(changed->dateYear), int(changed->dateMonth), int(changed->dateDay)), QDate(2025, 3, 10));
    EXPECT_EQ(changed->timeHour, -1);
    EXPECT_EQ(changed->title, QStringLiteral("周会"));
    EXPECT_EQ(pending().value(), before);
    EXPECT_EQ(pending().timeSource(), TimeSource::none);

    TimeSettingWidget::showForPendingEntry(window);
    click(find<QWidget>("quickTomorrow"));
    EXPECT_EQ(pending().value().dateDay, 10);
    EXPECT_EQ(pending().timeSource(), TimeSource::manual);
}

// "清除" hands back the task without its schedule.
TEST_F(TimeSettingWidgetTest, ClearHandsBackTheTaskWithoutSchedule)
{
    std::optional<Todo> changed;
    BottomSheetUtil::showSelectTaskDateTime(window, [&](const Todo &t) { changed = t; }, existingTask());
    click(find<QWidget>("timeSettingClear"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->dateYear, 0);
    EXPECT_EQ(changed->timeHour, -1);
    EXPECT_EQ(changed->todoNoticeList, QStringLiteral("[]"));
    EXPECT_EQ(changed->todoIndexId, QStringLiteral("t1"));
}

// With a reminder change unsaved, closing asks first: "不保存" closes without a result, "保存"
// confirms; without one the sheet closes at once.
TEST_F(TimeSettingWidgetTest, UnsavedReminderGuardsTheClose)
{
    for (const QString &how : { QStringLiteral("escape"), QStringLiteral("button") }) {
        for (const bool save : { false, true }) {
            std::optional<Todo> changed;
            BottomSheetUtil::showSelectTaskDateTime(window, [&](const Todo &t) { changed = t; }, existingTask());
            auto *reminder = find<TimeSettingItemWidget>("noticeRow");
            ASSERT_NE(reminder, nullptr);
            EXPECT_EQ(reminder->value(), QStringLiteral("准时"));
            click(reminder->clearButton());
            EXPECT_EQ(reminder->value(), QStringLiteral("无"));
            if (how == QStringLiteral("escape")) {
                pressEscape();
            } else {
                click(find<QWidget>("timeSettingClose"));
            }
            ASSERT_EQ(host()->layers().size(), 2) << "the sheet stays under the question";
            EXPECT_NE(host()->layers().first()->findChild<TimeSettingWidget *>(), nullptr);
            closeBy(save ? QStringLiteral("ok") : QStringLiteral("cancel"));
            EXPECT_EQ(top(), nullptr) << how.toStdString() << save;
            EXPECT_EQ(changed.has_value(), save);
            if (save) {
                EXPECT_EQ(changed->todoNoticeList, QStringLiteral("[]"));
            }
        }
    }

    // Only a date changed: the sheet closes without asking and hands back nothing.
    std::optional<Todo> changed;
    BottomSheetUtil::showSelectTaskDateTime(window, [&](const Todo &t) { changed = t; }, existingTask());
    pressEscape();
    EXPECT_EQ(top(), nullptr);
    EXPECT_FALSE(changed);
}

// In the smallest window the date sheet stays inside it with its ×/✓ row in view, and what lies
// under that row scrolls: the wheel over its calendar scrolls down to the reminder and repeat
// rows instead of turning the month, and its rows and buttons can all be reached.
TEST_F(TimeSettingWidgetTest, SheetKeepsItsHeaderAndScrollsToItsRowsInTheSmallestWindow)
{
    openWindow(800, 600);
    BottomSheetUtil::showSelectTaskDateTime(window, [](const Todo &) {}, existingTask());
    settle();
    ASSERT_NE(sheet(), nullptr);
    QWidget *panel = top()->panel();
    const QRect shown(panel->mapTo(window, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(window->rect().contains(shown)) << shown.top() << " " << shown.bottom();
    auto *calendar = find<MonthCalendarWidget>("dateCalendar");
    ASSERT_NE(calendar, nullptr);
    auto *repeat = find<QWidget>("repeatRow");
    ASSERT_NE(repeat, nullptr);
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = repeat; w && !area; w = w->parentWidget()) {
        area = qobject_cast<QAbstractScrollArea *>(w);
    }
    ASSERT_NE(area, nullptr);
    // Seen: wholly inside the viewport of every scroll area it lies in, and inside the sheet.
    const auto seen = [&](QWidget *w) {
        const QRect inPanel(w->mapTo(panel, QPoint(0, 0)), w->size());
        if (!panel->rect().contains(inPanel)) {
            return false;
        }
        for (QWidget *p = w->parentWidget(); p && p != panel; p = p->parentWidget()) {
            if (auto *a = qobject_cast<QAbstractScrollArea *>(p)) {
                if (!a->viewport()->rect().contains(
                        QRect(w->mapTo(a->viewport(), QPoint(0, 0)), w->size()))) {
                    return false;
                }
            }
        }
        return true;
    };
    auto *confirm = find<QWidget>("timeSettingConfirm");
    auto *close = find<QWidget>("timeSettingClose");
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(seen(confirm) && seen(close)) << "the ×/✓ row is out of view";
    ASSERT_FALSE(seen(repeat)) << "the sheet fits without scrolling: the window is not low enough";
    const QDate month = calendar->picker()->controller()->displayDate();
    for (int i = 0; i < 20 && !seen(repeat); ++i) {
        // Over the month's days (the day cells leave the wheel to the month grid).
        QWidget *days = calendar->picker();
        const QPointF at = QRectF(days->rect()).center();
        QWheelEvent wheel(at, days->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(days, &wheel);
        settle();
    }
    EXPECT_TRUE(seen(repeat)) << "the wheel never brought the repeat row into view";
    EXPECT_TRUE(seen(confirm) && seen(close)) << "the ×/✓ row scrolled away with the days";
    EXPECT_EQ(calendar->picker()->controller()->displayDate(), month) << "the wheel turned the month";
}

// In a window too low for the whole sheet its body scrolls, and nothing below the fold peeks out:
// where "清除" reaches into view the sheet shows its surface alone, and scrolled to the end it
// shows whole.
TEST_F(TimeSettingWidgetTest, NothingPeeksOutBelowTheFold)
{
    openWindow(1280, 800);
    BottomSheetUtil::showSelectTaskDateTime(window, [](const Todo &) {}, existingTask());
    settle();
    ASSERT_NE(sheet(), nullptr);
    QWidget *panel = top()->panel();
    panel->setGeometry(top()->placedGeometry());
    settle();
    auto *clear = find<QWidget>("timeSettingClear");
    ASSERT_NE(clear, nullptr);
    FitScrollArea *area = nullptr;
    for (QWidget *w = clear; w && !area; w = w->parentWidget()) {
        area = dynamic_cast<FitScrollArea *>(w);
    }
    ASSERT_NE(area, nullptr);
    const QRect view(area->viewport()->mapTo(panel, QPoint(0, 0)), area->viewport()->size());
    const auto button = [&] { return QRect(clear->mapTo(panel, QPoint(0, 0)), clear->size()); };
    ASSERT_FALSE(view.contains(button())) << "the sheet fits: the window is not low enough";
    const QRect peek = view.intersected(button());
    const QImage seen = panel->grab(peek).toImage().convertToFormat(QImage::Format_RGB32);
    const QColor surface = ToolkitTheme::color(ToolkitTheme::scheme().surface);
    int inked = 0;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QColor c = seen.pixelColor(x, y);
            inked += std::abs(c.red() - surface.red()) > 8 || std::abs(c.green() - surface.green()) > 8
                || std::abs(c.blue() - surface.blue()) > 8;
        }
    }
    EXPECT_EQ(inked, 0) << "of " << peek.height() << " rows of the button in view";

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(view.contains(button()));
    EXPECT_FALSE(area->edgeFade()->isVisible());
}

// Both openers show the sheet as the sheets are shown (420 wide on a wide window, across the
// window on a narrow one), with the bottom bar's 28 of room under its rows.
TEST_F(TimeSettingWidgetTest, SheetWidthAndBottomRoom)
{
    const QList<std::function<void()>> openers { [this] { TimeSettingWidget::showForPendingEntry(window); },
        [this] { BottomSheetUtil::showSelectTaskDateTime(window, [](const Todo &) {}, existingTask()); } };
    for (const QSize size : { QSize(1280, 1100), QSize(700, 1100) }) {
        for (const auto &open : openers) {
            SCOPED_TRACE(size.width());
            openWindow(size.width(), size.height());
            open();
            settle();
            ASSERT_NE(sheet(), nullptr);
            QWidget *panel = top()->panel();
            const QRect placed = top()->placedGeometry();
            EXPECT_EQ(placed.width(), size.width() >= 768 ? 420 : size.width());
            panel->setGeometry(placed);
            settle();
            auto *scroll = panel->findChild<QAbstractScrollArea *>();
            ASSERT_NE(scroll, nullptr);
            const int below = panel->height() - scroll->mapTo(panel, QPoint(0, scroll->height())).y();
            EXPECT_EQ(below, 28);
            top()->dismiss();
            settle();
        }
    }
}
