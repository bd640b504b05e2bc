#include "EntryTestSupport.h"

#include "core/detail/DetailState.h"
#include "core/timeparse/LinearTimeNLPUtil.h"
#include "ui/entry/InputModeBtnGroup.h"
#include "ui/entry/InputUtilIconBtnGroupWidget.h"
#include "ui/entry/TemplateSelectPage.h"
#include "ui/toolkit/PageUtil.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QToolButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class EntryPanelTest : public EntryFixture
{
};

} // namespace

// A typed title with a date phrase and a tag: the phrase is coloured, the date chip shows
// tomorrow 15:00, and send stores one task titled 「开会」 with that tag, date and time.
TEST_F(EntryPanelTest, TypedTitleIsRecognisedColouredAndSaved)
{
    openPanel();
    typeTitle(QStringLiteral("明天下午3点开会 #工作"));

    QList<TitleSpan> coloured;
    for (const TitleSpan &span : panel->titleController()->spans()) {
        if (span.type) {
            coloured << span;
        }
    }
    ASSERT_EQ(coloured.size(), 2);
    EXPECT_EQ(coloured[0], (TitleSpan { QStringLiteral("明天下午3点"), HighlightType::time }));
    EXPECT_EQ(coloured[1], (TitleSpan { QStringLiteral("#工作"), HighlightType::tag }));
    EXPECT_EQ(panel->tagNames(), QStringList { QStringLiteral("工作") });

    auto *toolbar = panel->toolbar();
    EXPECT_TRUE(toolbar->findChild<QWidget *>(QStringLiteral("dateChip"))->isVisible());
    EXPECT_EQ(toolbar->findChild<QLabel *>(QStringLiteral("dateLine1"))->text(), QStringLiteral("明天"));
    EXPECT_EQ(toolbar->findChild<QLabel *>(QStringLiteral("dateLine2"))->text(), QStringLiteral("15:00"));
    EXPECT_TRUE(toolbar->findChild<QWidget *>(QStringLiteral("dismissPhrase"))->isVisible());

    click(panel->sendButton());
    waitForSave();

    const QList<Todo> items = storedItems();
    ASSERT_EQ(items.size(), 1);
    const Todo &task = items.first();
    EXPECT_EQ(task.title, QStringLiteral("开会"));
    EXPECT_EQ(task.type, 1);
    EXPECT_EQ(QDate(task.dateYear, task.dateMonth, task.dateDay), QDate(2025, 3, 10));
    EXPECT_EQ(task.timeHour, 15);
    EXPECT_EQ(task.timeMinute, 0);
    EXPECT_EQ(tagTitlesOf(task.todoIndexId), QStringList { QStringLiteral("工作") });
    EXPECT_EQ(toastTexts(ToastType::success), QStringList { QStringLiteral("已添加到待办") });
    // Saved: the pending entry starts afresh and the panel has closed.
    EXPECT_TRUE(pending().value().title.isEmpty());
    EXPECT_EQ(pending().value().dateYear, 0);
}

// The recognised phrase follows every edit of the title: after a second line, select-all and
// deletion, the same title typed again is saved as 「开会」 tomorrow at 15:00, not as a title cut
// where an earlier text had its phrases.
TEST_F(EntryPanelTest, RecognisedPhraseFollowsEveryEdit)
{
    openPanel();
    typeTitle(QStringLiteral("明天下午3点开会"));
    QTest::keyClick(panel->titleField(), Qt::Key_Return, Qt::ShiftModifier);
    typeTitle(QStringLiteral("带上资料"));
    QTest::keyClick(panel->titleField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(panel->titleField(), Qt::Key_Backspace);
    settle();
    ASSERT_TRUE(panel->titleController()->text().isEmpty());
    typeTitle(QStringLiteral("明天下午3点开会"));

    EXPECT_EQ(panel->titleController()->textWithoutLabels(), QStringLiteral("开会"));
    click(panel->sendButton());
    waitForSave();
    const QList<Todo> items = storedItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().title, QStringLiteral("开会"));
    EXPECT_EQ(QDate(items.first().dateYear, items.first().dateMonth, items.first().dateDay), QDate(2025, 3, 10));
    EXPECT_EQ(items.first().timeHour, 15);
}

// Send never stores an empty title (a title of nothing but a phrase or a tag is refused), and a
// second press while the first save runs stores nothing more.
TEST_F(EntryPanelTest, SendStoresOneTaskOrNoneNeverAnEmptyTitle)
{
    struct Case
    {
        QString typed;
        int presses;
        int stored;
    };
    const QList<Case> cases {
        { QStringLiteral("明天下午3点"), 1, 0 },
        { QStringLiteral("#工作"), 1, 0 },
        { QStringLiteral("明天 #工作"), 1, 0 },
        { QStringLiteral("开会"), 2, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(c.typed.toHtmlEscaped() + QStringLiteral(".db")));
        pending().clearCoreData();
        toasts.clear();
        openPanel();
        typeTitle(c.typed);
        for (int i = 0; i < c.presses; ++i) {
            // No events between the presses: the second arrives while the insert runs.
            QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
        }
        waitForSave();
        const QList<Todo> items = storedItems();
        EXPECT_EQ(items.size(), c.stored);
        for (const Todo &t : items) {
            EXPECT_FALSE(t.title.isEmpty());
        }
        if (c.stored == 0) {
            EXPECT_EQ(toastTexts(ToastType::error), QStringList { QStringLiteral("标题不能为空") });
            EXPECT_TRUE(toastTexts(ToastType::success).isEmpty());
            EXPECT_EQ(pending().value().title, c.typed);
        }
    }
}

// A panel closed while its item is written still saves it once and resets the pending entry, so
// opening the panel again does not offer the same item a second time.
TEST_F(EntryPanelTest, ClosingDuringTheInsertSavesOnceAndResets)
{
    openPanel();
    typeTitle(QStringLiteral("买菜"));
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isSaving());
    // Edits are not taken while saving.
    EXPECT_TRUE(panel->titleField()->isReadOnly());
    delete panel;
    QDeadlineTimer deadline(10000);
    while (!pending().value().title.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    settle();
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_TRUE(pending().value().title.isEmpty()) << pending().value().toString().toStdString();
    openPanel();
    EXPECT_TRUE(panel->titleField()->toPlainText().isEmpty());
}

// A failed insert shows no success card, keeps the panel and everything typed.
TEST_F(EntryPanelTest, FailedInsertKeepsThePanelWithoutSuccessCard)
{
    openPanel();
    typeTitle(QStringLiteral("开会"));
    // The task table is gone: the insert fails.
    drive(drive(DBHelper::getDB())->execute(QStringLiteral("DROP TABLE Todo")));
    click(panel->sendButton());
    waitForSave();
    EXPECT_TRUE(toastTexts(ToastType::success).isEmpty());
    EXPECT_EQ(toastTexts(ToastType::error), QStringList { QStringLiteral("保存失败，请重试") });
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isSaving());
    EXPECT_EQ(panel->titleField()->toPlainText(), QStringLiteral("开会"));
    EXPECT_EQ(pending().value().title, QStringLiteral("开会"));
}

// The title holds at most 250 UTF-16 units: longer input is cut with an error card, never
// between the halves of a surrogate pair; text still being composed by the input method is
// neither cut nor recognised until it is committed.
TEST_F(EntryPanelTest, TitleLimitAndInputMethodComposition)
{
    EXPECT_EQ(EntryPanelTextField::cutPosition(QString(250, u'a'), 250), 250);
    EXPECT_EQ(EntryPanelTextField::cutPosition(QString(249, u'a') + QStringLiteral("😀"), 250), 249);
    EXPECT_EQ(EntryPanelTextField::cutPosition(QString(251, u'a'), 250), 250);

    openPanel();
    auto *field = panel->titleField();
    field->setFocus();
    typeInto(field, QString(249, u'a'));
    QInputMethodEvent commitEmoji(QString(), {});
    commitEmoji.setCommitString(QStringLiteral("😀"));
    QApplication::sendEvent(field, &commitEmoji);
    settle();
    EXPECT_EQ(field->toPlainText(), QString(249, u'a'));
    EXPECT_EQ(pending().value().title.size(), 249);
    EXPECT_EQ(toastTexts(ToastType::error), QStringList { QStringLiteral("最大不能输入超过250个字符") });

    field->clear();
    settle();
    QInputMethodEvent composing(QStringLiteral("明天"), {});
    QApplication::sendEvent(field, &composing);
    settle();
    EXPECT_TRUE(field->toPlainText().isEmpty());
    EXPECT_EQ(pending().value().dateYear, 0);
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("明天"));
    QApplication::sendEvent(field, &commit);
    settle();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("明天"));
    EXPECT_EQ(QDate(pending().value().dateYear, pending().value().dateMonth, pending().value().dateDay),
        QDate(2025, 3, 10));
}

// A reminder phrase is cut from the saved title only when it is applied (with a clock time);
// otherwise it stays in the title as typed.
TEST_F(EntryPanelTest, ReminderPhraseIsCutOnlyWhenApplied)
{
    openPanel();
    typeTitle(QStringLiteral("明天下午3点提前10分钟提醒我开会"));
    EXPECT_EQ(panel->titleController()->textWithoutLabels(), QStringLiteral("开会"));
    EXPECT_EQ(pending().value().todoNoticeList, QStringLiteral("[600000]"));

    panel->titleController()->setValue(QStringLiteral("明天提前10分钟提醒我开会"), 0);
    settle();
    EXPECT_TRUE(panel->titleController()->lastAnalysis().reminderExpressions.isEmpty());
    EXPECT_TRUE(panel->titleController()->textWithoutLabels().contains(QStringLiteral("开会")));
    EXPECT_FALSE(panel->titleController()->textWithoutLabels().startsWith(QStringLiteral("明天")));
}

// Switching to memo drops the recognised date and shows the tip; back in task mode the phrase
// is recognised again.
TEST_F(EntryPanelTest, ModeSwitchReanalysesTheTitle)
{
    openPanel();
    typeTitle(QStringLiteral("明天开会"));
    EXPECT_EQ(pending().value().dateYear, 2025);
    auto *modes = panel->modeSwitch();
    click(modes->button(CoreDataType::memo));
    EXPECT_EQ(globalProviderContainer().read(inputModeProvider).value(), 2);
    EXPECT_EQ(pending().value().dateYear, 0);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("entryTitle"))->text(), QStringLiteral("创建小记"));
    EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("memoTip"))->isVisible());
    click(modes->button(CoreDataType::todo));
    EXPECT_EQ(pending().value().dateYear, 2025);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("state_input_mode_index"), 0), 1);
}

// Dismissing a recognised phrase keeps it in the title as plain text and stops recognising it
// for the rest of the run.
TEST_F(EntryPanelTest, DismissedPhraseStaysAsPlainText)
{
    openPanel();
    typeTitle(QStringLiteral("后天交报告"));
    ASSERT_EQ(pending().value().dateDay, 11);
    panel->toolbar()->dismissRecognisedPhrase();
    settle();
    EXPECT_EQ(pending().value().dateYear, 0);
    EXPECT_EQ(panel->titleController()->textWithoutLabels(), QStringLiteral("后天交报告"));
    EXPECT_TRUE(LinearTimeNLPUtil::isBlacklisted(QStringLiteral("后天")));
}

// Add-and-open saves without checks or card, even with nothing typed, and makes the new item the
// one the detail pane shows, of the panel's kind.
TEST_F(EntryPanelTest, AddAndOpenSavesAndShowsTheNewItem)
{
    globalProviderContainer().read(inputModeProvider).changeMode(CoreDataType::memo);
    openPanel();
    click(panel->openButton());
    waitForSave();
    const QList<Todo> items = storedItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().type, 2);
    EXPECT_TRUE(items.first().title.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(globalProviderContainer().read(currentDetailTypeProvider).value(), 2);
    EXPECT_EQ(globalProviderContainer().read(currentTodoIndexIdProvider).value(), items.first().todoIndexId);
}

// A title restored from an earlier showing is analysed when the panel opens, so sending it
// unchanged still stores its tags and leaves its phrase out of the title.
TEST_F(EntryPanelTest, RestoredTitleKeepsItsTagsWhenSentUnchanged)
{
    pending().setNewCoreData(pending().value().copyWith({ .title = QStringLiteral("明天开会 #工作") }));
    openPanel();
    click(panel->sendButton());
    waitForSave();
    const QList<Todo> items = storedItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().title, QStringLiteral("开会"));
    EXPECT_EQ(items.first().dateDay, 10);
    EXPECT_EQ(tagTitlesOf(items.first().todoIndexId), QStringList { QStringLiteral("工作") });
}

// The templates button opens the template page over the panel; closing it without a template
// keeps the panel, an applied template closes the panel and shows the new item in its own page.
TEST_F(EntryPanelTest, TemplatePageOpensAndAnAppliedTemplateShowsItsItem)
{
    openPanel();
    click(panel->findChild<QToolButton *>(QStringLiteral("templatesButton")));
    settle();
    auto *page = window->findChild<TemplateSelectPage *>();
    ASSERT_NE(page, nullptr);
    PageUtil::closePage(page);
    settle();
    EXPECT_TRUE(panel && panel->isVisible());

    click(panel->findChild<QToolButton *>(QStringLiteral("templatesButton")));
    settle();
    page = window->findChild<TemplateSelectPage *>();
    ASSERT_NE(page, nullptr);
    PageUtil::closePage(page, QVariant::fromValue(TemplateApplyResult { QStringLiteral("from-template"), 3 }));
    settle();
    EXPECT_EQ(globalProviderContainer().read(currentDetailTypeProvider).value(), 3);
    EXPECT_EQ(globalProviderContainer().read(currentTodoIndexIdProvider).value(), QStringLiteral("from-template"));
}
