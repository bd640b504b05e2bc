#include "EntryTestSupport.h"

#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "ui/entry/DashedBorderPainter.h"
#include "ui/entry/InputUtilIconBtnGroupWidget.h"
#include "ui/entry/TagsWrapWidget.h"
#include "ui/toolkit/AssignedToSelectBottomSheet.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/MyAnimatedVisibility.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QTextDocumentFragment>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class ToolbarTest : public EntryFixture
{
};

Todo dated(QDate d, int hour = -1, int minute = -1)
{
    return Todo { .dateYear = d.year(), .dateMonth = d.month(), .dateDay = d.day(), .timeHour = hour, .timeMinute = minute };
}

} // namespace

// The date, assignee, priority, pin and tag controls come and go with a 300 ms animation once
// the toolbar shows: going to memo-like flags runs each offered control to hidden, and back.
TEST_F(ToolbarTest, ControlsAppearAndDisappearWithAnAnimation)
{
    openPanel();
    auto *toolbar = panel->toolbar();
    ASSERT_TRUE(toolbar->isVisible());
    const QList<MyAnimatedVisibility *> boxes = toolbar->appearingControls();
    ASSERT_EQ(boxes.size(), 5);
    // The assignee (index 1) is not offered outside shared lists; the other four are.
    for (int i : { 0, 2, 3, 4 }) {
        EXPECT_TRUE(boxes[i]->isShown()) << i;
    }
    toolbar->setFlags({ .showPin = false, .showDate = false, .showTags = false, .showPriority = false });
    for (int i : { 0, 2, 3, 4 }) {
        SCOPED_TRACE(i);
        QVariantAnimation *run = boxes[i]->animation();
        EXPECT_EQ(run->duration(), 300);
        EXPECT_EQ(run->state(), QAbstractAnimation::Running);
        EXPECT_EQ(run->endValue().toDouble(), 0.0);
        run->setCurrentTime(300);
        EXPECT_FALSE(boxes[i]->isVisible());
    }
    toolbar->setFlags({});
    for (int i : { 0, 2, 3, 4 }) {
        SCOPED_TRACE(i);
        QVariantAnimation *run = boxes[i]->animation();
        EXPECT_EQ(run->endValue().toDouble(), 1.0);
        run->setCurrentTime(300);
    }
    settle();
    for (int i : { 0, 2, 3, 4 }) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(boxes[i]->isVisible());
        EXPECT_EQ(boxes[i]->height(), boxes[i]->child()->height());
    }
}

// The date chip's five cases (today is Sunday 2025-03-09).
TEST_F(ToolbarTest, DateChipCases)
{
    const QDate today(2025, 3, 9);
    Todo period = dated(today, 9, 0).copyWith({ .dateYear2 = 2025, .dateMonth2 = 3, .dateDay2 = 9, .timeHour2 = 10,
        .timeMinute2 = 0, .isPeriod = 1 });
    Todo twoDays = period.copyWith({ .dateDay2 = 10 });
    Todo allDay = period.copyWith({ .isAllDay = 1 });
    struct Case
    {
        const char *name;
        Todo todo;
        DateChipText expected;
    };
    const QList<Case> cases {
        { "today", dated(today), { 4, QStringLiteral("今天"), QString(), false } },
        { "today 09:30", dated(today, 9, 30), { 3, QStringLiteral("今天"), QStringLiteral("09:30"), false } },
        { "20 days ahead", dated(today.addDays(20), 8, 0), { 2, QStringLiteral("3月29日"), QStringLiteral("20天后"), false } },
        { "20 days past", dated(today.addDays(-20)), { 2, QStringLiteral("2月17日"), QStringLiteral("过期20天"), true } },
        { "period within a day", period, { 0, QStringLiteral("今天"), QStringLiteral("09:00—10:00"), false } },
        { "period over two days", twoDays, { 1, QStringLiteral("今天"), QStringLiteral("明天"), false } },
        { "all-day period", allDay, { 4, QStringLiteral("今天"), QString(), false } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputUtilIconBtnGroupWidget::dateChipText(c.todo), c.expected)
            << InputUtilIconBtnGroupWidget::dateChipText(c.todo).line1.toStdString() << " / "
            << InputUtilIconBtnGroupWidget::dateChipText(c.todo).line2.toStdString();
    }
}

// Pin toggles, the tag button starts a "#" word at the end of the title, and the priority
// pop-up stores the chosen level.
TEST_F(ToolbarTest, PinTagAndPriorityControls)
{
    openPanel();
    auto *toolbar = panel->toolbar();
    toolbar->togglePin();
    EXPECT_EQ(pending().value().top, 1);
    toolbar->togglePin();
    EXPECT_EQ(pending().value().top, 0);

    toolbar->pressTag();
    EXPECT_EQ(panel->titleField()->toPlainText(), QStringLiteral("#"));
    panel->titleController()->setValue(QStringLiteral("开会"), 2);
    toolbar->pressTag();
    EXPECT_EQ(panel->titleField()->toPlainText(), QStringLiteral("开会 #"));
    EXPECT_EQ(panel->titleField()->textCursor().position(), 4);

    // A pop-up opens once its anchor has been drawn (after the toolbar's fade-in, which draws
    // nothing while transparent).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto *stack = panel->findChild<FadeIndexedStack *>();
        return stack && !stack->isFading();
    }, 10000));
    window->grab();
    toolbar->openPriorityPopup();
    settle();
    ASSERT_TRUE(toolbar->isPriorityPopupOpen());
    click(top()->findChild<QWidget *>(QStringLiteral("priority2")));
    EXPECT_EQ(pending().value().importantLevel, 2);
    EXPECT_FALSE(toolbar->isPriorityPopupOpen());
}

// The assignee button warns instead of opening the picker for another user's entry and outside
// shared lists; moving an entry to another list drops its assignee, who belongs to the old one.
TEST_F(ToolbarTest, AssigneeRuleAndMovingToAnotherList)
{
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("a"), .title = QStringLiteral("工作") }, true));
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("b"), .title = QStringLiteral("生活") }, true));
    openPanel();
    auto *toolbar = panel->toolbar();

    pending().setNewCoreData(pending().value().copyWith({ .ownerId = 42 }));
    toolbar->pressAssignee();
    EXPECT_EQ(toastTexts(ToastType::warning).value(0), QStringLiteral("仅创建者可修改指派"));
    EXPECT_EQ(host()->layers().size(), 0);

    toasts.clear();
    pending().setNewCoreData(pending().value().copyWith({ .ownerId = -1 }));
    toolbar->pressAssignee();
    EXPECT_EQ(toastTexts(ToastType::warning).value(0), QStringLiteral("仅共享清单支持指派"));

    pending().setNewCoreData(pending().value().copyWith({ .categoryIndexId = QStringLiteral("a") }));
    pending().setAssignedToUserId(7);
    QDeadlineTimer deadline(10000);
    while (toolbar->rootCategoryId() != QStringLiteral("a") && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    ASSERT_EQ(toolbar->rootCategoryId(), QStringLiteral("a"));
    EXPECT_TRUE(toolbar->assigneeControl()->isVisible());

    toolbar->chooseCategory(CategoryEntity { .categoryIndexId = QStringLiteral("b") });
    deadline = QDeadlineTimer(3000);
    while (toolbar->rootCategoryId() != QStringLiteral("b") && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    settle();
    EXPECT_EQ(pending().value().categoryIndexId, QStringLiteral("b"));
    EXPECT_EQ(pending().value().assignedToUserId, 0);
}

// While the root of a newly chosen list is looked up, the assignee button offers nobody: a press
// then opens the picker once the root is known, with that list's members, not the previous
// list's.
TEST_F(ToolbarTest, AssigneePickerWaitsForTheNewListsRoot)
{
    for (const char *id : { "a", "b" }) {
        drive(CategoryDao::instance().insert(
            CategoryEntity { .categoryIndexId = QString::fromLatin1(id), .title = QString::fromLatin1(id) },
            true));
        drive(CategoryMemberDao::instance().insert(CategoryMember {
            .categoryId = QString::fromLatin1(id), .userId = 9, .state = 1, .canWrite = 1 }));
    }
    openPanel();
    auto *toolbar = panel->toolbar();
    pending().setNewCoreData(pending().value().copyWith({ .categoryIndexId = QStringLiteral("a") }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return toolbar->rootCategoryId() == QStringLiteral("a") && toolbar->isShared(); }, 3000));

    toolbar->chooseCategory(CategoryEntity { .categoryIndexId = QStringLiteral("b") });
    EXPECT_TRUE(toolbar->rootCategoryId().isEmpty());
    EXPECT_FALSE(toolbar->isShared());
    toolbar->pressAssignee();
    EXPECT_EQ(host()->layers().size(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host()->layers().isEmpty(); }, 3000));
    auto *picker = top()->findChild<AssignedToSelectBottomSheet *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->rootCategoryId(), QStringLiteral("b"));
    EXPECT_TRUE(toastTexts(ToastType::warning).isEmpty());
}

// The category control's tooltip shows the category's title as typed, markup and all.
TEST_F(ToolbarTest, CategoryTooltipIsPlainText)
{
    const QString title = QStringLiteral("<img src=\"x.png\"><b>工作</b>");
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("a"), .title = title }, true));
    openPanel();
    pending().setNewCoreData(pending().value().copyWith({ .categoryIndexId = QStringLiteral("a") }));
    QLabel *label = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QLabel *l : panel->toolbar()->findChildren<QLabel *>()) {
                if (!l->toolTip().isEmpty() && l->text().startsWith(QStringLiteral("<img"))) {
                    label = l;
                }
            }
            return label != nullptr;
        },
        3000));
    const QString tip = label->toolTip();
    EXPECT_EQ(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip, title);
}

// The list picker opens above the list button with its right edge by the button's, as wide as
// its tree: in the panel's dialog on the smallest window, where little room is right of the
// button, no row (分类 and its arrow) is reached only by scrolling sideways.
TEST_F(ToolbarTest, CategoryPickerIsAsWideAsItsTree)
{
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("a"), .title = QStringLiteral("工作") }, true));
    openWindow(800, 600);
    openPanel();
    panel->setGeometry(100, 60, 600, 480);
    settle();
    auto *button = panel->toolbar()->findChild<QAbstractButton *>(QStringLiteral("categoryButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button && button->isVisible(); }, 3000));
    click(button);
    ASSERT_NE(top(), nullptr);
    auto *card = top()->findChild<QWidget *>(QStringLiteral("anchorCard"));
    auto *picker = top()->findChild<QWidget *>(QStringLiteral("entryCategoryPicker"));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(picker, nullptr);
    const QRect cardRect = top()->placedGeometry();
    const QRect buttonRect(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_TRUE(window->rect().contains(cardRect));
    EXPECT_LE(cardRect.bottom(), buttonRect.top());
    EXPECT_EQ(cardRect.right(), buttonRect.right() - 8) << "the card is not by the button";
    card->setGeometry(cardRect);
    settle();
    auto *scroll = card->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(picker->width(), picker->minimumWidth());
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the tree scrolls sideways";
    EXPECT_GE(scroll->viewport()->width(), picker->minimumWidth());
}

// The date control opens the time setting sheet on the pending entry: a choice there becomes a
// hand-made one that keeps the entry's occurrence counter and strong reminder, "清除" empties the
// schedule, and both make the title be analysed again.
TEST_F(ToolbarTest, TimeSettingSheetWritesTheScheduleOnly)
{
    openPanel();
    pending().setNewCoreData(pending().value().copyWith({ .number = 3, .powerfulNotice = 1 }));
    auto &refresh = globalProviderContainer().read(titleControllerRefreshTriggerProvider);
    const qint64 before = refresh.value();
    panel->toolbar()->editDateTime();
    ASSERT_NE(top(), nullptr);
    click(top()->findChild<QWidget *>(QStringLiteral("quickTomorrow")));
    EXPECT_EQ(pending().value().dateDay, 10);
    EXPECT_EQ(pending().value().number, 3);
    EXPECT_EQ(pending().value().powerfulNotice, 1);
    EXPECT_EQ(pending().timeSource(), TimeSource::manual);
    EXPECT_EQ(refresh.value(), before + 1);

    panel->toolbar()->editDateTime();
    click(top()->findChild<QWidget *>(QStringLiteral("timeSettingClear")));
    EXPECT_EQ(pending().value().dateYear, 0);
    EXPECT_EQ(pending().timeSource(), TimeSource::none);
    EXPECT_EQ(refresh.value(), before + 2);
}

// The "#" word at the cursor: only the ASCII blank and "#" count.
TEST(TagsWrapWidgetTest, WordAtTheCursor)
{
    struct Case
    {
        QString text;
        int cursor;
        int start;
        int end;
    };
    const QList<Case> cases {
        { QStringLiteral("buy #wo milk"), 7, 4, 7 },
        { QStringLiteral("#"), 1, 0, 1 },
        { QStringLiteral("#wo "), 4, -1, 4 },
        { QStringLiteral("a#b"), 3, 1, 3 },
        { QStringLiteral("# b"), 3, -1, 3 },
        { QStringLiteral("＃b"), 2, -1, 2 },
        { QStringLiteral("#a　b"), 4, 0, 4 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TagsWrapWidget::getStartIndex(c.text, c.cursor), c.start);
        EXPECT_EQ(TagsWrapWidget::getEndIndex(c.text, c.cursor), c.end);
    }
}

// Typing "#" offers every tag and "#wo" those containing "wo"; a tap completes the word with
// the title and a blank, the caret after it, and the panel stores the new title.
TEST_F(ToolbarTest, TagSuggestionsCompleteTheWord)
{
    drive(TagDao::instance().insert(Tag { .tagIndexId = QStringLiteral("t1"), .title = QStringLiteral("work") }, true));
    drive(TagDao::instance().insert(Tag { .tagIndexId = QStringLiteral("t2"), .title = QStringLiteral("home") }, true));
    openPanel();
    auto *strip = panel->tagStrip();
    const auto waitShown = [&](int count) {
        QDeadlineTimer deadline(10000);
        while (strip->findChildren<QWidget *>(QStringLiteral("tagSuggestion")).size() != count && !deadline.hasExpired()) {
            QTest::qWait(5);
        }
        settle();
    };
    typeTitle(QStringLiteral("buy #"));
    waitShown(2);
    EXPECT_TRUE(strip->isVisible());

    panel->titleController()->setValue(QStringLiteral("buy #wo milk"), 7);
    waitShown(1);
    strip->insert(Tag { .title = QStringLiteral("work") });
    EXPECT_EQ(panel->titleField()->toPlainText(), QStringLiteral("buy #work  milk"));
    EXPECT_EQ(panel->titleField()->textCursor().position(), 10);
    EXPECT_EQ(pending().value().title, QStringLiteral("buy #work  milk"));
    settle();
    EXPECT_FALSE(strip->isVisible());
}

// The dashed outline of a 60 by 28 chip: dashes of 4 and gaps of 3 along the pill inset by 0.6,
// the last dash cut at the end of the contour.
TEST(DashedBorderPainterTest, DashesAlongThePill)
{
    const DashedBorderPainter painter(HarmonyCircleBorder(), Qt::black);
    const auto dashes = painter.dashes(QRectF(0, 0, 60, 28));
    ASSERT_GT(dashes.size(), 10);
    // The pill inset by 0.6 is about 2 × 32.2 + π × 26.8 ≈ 148.6 long.
    for (qsizetype i = 0; i + 1 < dashes.size(); ++i) {
        EXPECT_NEAR(dashes[i].first, i * 7.0, 1e-6);
        EXPECT_NEAR(dashes[i].second - dashes[i].first, 4.0, 1e-9);
    }
    EXPECT_NEAR(dashes.last().first, (dashes.size() - 1) * 7.0, 1e-6);
    EXPECT_LE(dashes.last().second - dashes.last().first, 4.0 + 1e-9);
    EXPECT_NEAR(dashes.last().second, 148.6, 1.0);
    EXPECT_TRUE(painter.shouldRepaint(DashedBorderPainter(HarmonyCircleBorder(), Qt::red)));
    EXPECT_FALSE(painter.shouldRepaint(DashedBorderPainter(HarmonyCircleBorder(), Qt::black)));
}
