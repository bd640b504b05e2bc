#include "EntryTestSupport.h"
#include "TaskSheetTestSupport.h"

#include "core/categories/CoreDataTemplateService.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/detail/DetailState.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/tasks/TodoWritePermission.h"
#include "ui/entry/TemplateSelectPage.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/RouteBackButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
void putTemplate(const QString &id, qint64 type, const QString &title, qint64 trend, qint64 userId = -1)
{
    Todo item;
    item.type = type;
    item.title = title;
    const QString snapshot = CoreDataTemplateService::encodeSnapshot(CoreDataTemplateService::buildSnapshot(item));
    drive(CoreDataTemplateDao::instance().insert(CoreDataTemplate { .templateIndexId = id,
                                                     .userId = userId,
                                                     .type = type,
                                                     .title = title,
                                                     .contentJson = snapshot,
                                                     .tagTitlesJson = QStringLiteral("[]"),
                                                     .trend = trend },
        false));
}

class TemplateSelectPageTest : public EntryDbFixture
{
protected:
    // Waits until the page answered (its queries run on the database thread).
    void waitForList(TemplateSelectPage *page, int count)
    {
        waitUntil([page, count] { return page->templates().size() == count; });
    }
    QStringList cardTitles(TemplateSelectPage *page)
    {
        QStringList titles;
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("templateCard"))) {
            if (card->isVisible()) {
                titles << card->accessibleName();
            }
        }
        return titles;
    }
};
} // namespace

// The page lists the templates of the kind it opened with, newest first; another kind without
// templates reads "暂无模板".
TEST_F(TemplateSelectPageTest, ListsTheKindNewestFirst)
{
    putTemplate(QStringLiteral("a"), 2, QStringLiteral("旧小记"), 100);
    putTemplate(QStringLiteral("b"), 2, QStringLiteral("新小记"), 200);
    putTemplate(QStringLiteral("c"), 1, QStringLiteral("待办模板"), 300);
    auto *page = new TemplateSelectPage(2);
    PageUtil::openPageForResult(window, page, [](const QVariant &) {});
    waitForList(page, 2);
    EXPECT_EQ(cardTitles(page), (QStringList { QStringLiteral("新小记"), QStringLiteral("旧小记") }));

    page->selectType(3);
    waitForList(page, 0);
    auto *empty = page->findChild<QLabel *>(QStringLiteral("templateEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("暂无模板"));
}

// A tap on a card makes the item in the pending entry's category and closes the page with its
// id and kind.
TEST_F(TemplateSelectPageTest, ApplyClosesWithTheNewItem)
{
    putTemplate(QStringLiteral("n"), 3, QStringLiteral("读书笔记"), 100);
    drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = QStringLiteral("cat-1"),
                                             .userId = SpUtil::getInt(QStringLiteral("userId"), -1) },
        false));
    globalProviderContainer().read(inputtingCoreDataProvider).setCategoryIndexId(QStringLiteral("cat-1"));
    std::optional<TemplateApplyResult> result;
    auto *page = new TemplateSelectPage(3);
    PageUtil::openPageForResult(window, page, [&](const QVariant &v) {
        if (v.canConvert<TemplateApplyResult>()) {
            result = v.value<TemplateApplyResult>();
        }
    });
    waitForList(page, 1);
    QWidget *card = page->findChild<QWidget *>(QStringLiteral("templateCard"));
    ASSERT_NE(card, nullptr);
    click(card);
    waitUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->type, 3);
    const std::optional<Todo> made = drive(CoreDataDao::instance().queryCoreDataWithIndexId(result->todoIndexId));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, QStringLiteral("读书笔记"));
    EXPECT_EQ(made->categoryIndexId, QStringLiteral("cat-1"));
    EXPECT_EQ(made->type, 3);
}

// On a small window the page is a pushed route whose back control is the usual back arrow of
// every other pushed page; it closes the page without a result. Wider, the page is a dialog
// with its close control and no back arrow.
TEST_F(TemplateSelectPageTest, BackOnASmallWindowIsTheUsualArrow)
{
    openWindow(600, 700);
    bool answered = false;
    auto *page = new TemplateSelectPage(1);
    PageUtil::openPageForResult(window, page, [&](const QVariant &v) { answered = !v.isValid(); });
    settle();
    auto *back = page->findChild<QToolButton *>(QStringLiteral("templateBack"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isVisible());
    const QSize side(20, 20);
    EXPECT_EQ(back->icon().pixmap(side).toImage(),
        RouteBackButton::arrowIcon(back->devicePixelRatioF()).pixmap(side).toImage());
    click(back);
    EXPECT_TRUE(answered);
    EXPECT_EQ(top(), nullptr);

    openWindow(1000, 700);
    auto *wide = new TemplateSelectPage(1);
    PageUtil::openPageForResult(window, wide, [](const QVariant &) {});
    settle();
    EXPECT_FALSE(wide->findChild<QToolButton *>(QStringLiteral("templateBack"))->isVisible());
}

// A template renamed in its title dialog: the rename is told as done only when the template
// still stands. One deleted while the dialog was open (by another device's deletion that a
// download removed, or here elsewhere) stays deleted, and the user is told that nothing was saved.
TEST_F(TemplateSelectPageTest, ARenameToldAsDoneOnlyWhenTheTemplateStands)
{
    const struct
    {
        const char *name;
        const char *meanwhile; // SQL over the template 't', or none
        QList<std::pair<ToastType, QString>> told;
        qint64 liveAfter; // live templates of the kind afterwards
    } cases[] = {
        { "still there", nullptr, { { ToastType::success, QStringLiteral("已更新模板标题") } }, 1 },
        { "removed by a download", "DELETE FROM Template WHERE templateIndexId = 't'",
            { { ToastType::warning, QStringLiteral("该模板已删除，修改未保存") } }, 0 },
        { "deleted here elsewhere",
            "UPDATE Template SET syncState = -1, deleteTime = 5 WHERE templateIndexId = 't'",
            { { ToastType::warning, QStringLiteral("该模板已删除，修改未保存") } }, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        drive(drive(DBHelper::getDB())->execute(QStringLiteral("DELETE FROM Template")));
        putTemplate(QStringLiteral("t"), 1, QStringLiteral("周报"), 100);
        auto *page = new TemplateSelectPage(1);
        PageUtil::openPageForResult(window, page, [](const QVariant &) {});
        waitForList(page, 1);
        page->_editTemplateTitle(page->templates().first());
        ASSERT_NE(find<QLineEdit>("dialogTextField"), nullptr);
        if (c.meanwhile) {
            drive(drive(DBHelper::getDB())->execute(QString::fromLatin1(c.meanwhile)));
            CoreDataTemplateDao::instance().refreshStream();
        }
        find<QLineEdit>("dialogTextField")->setText(QStringLiteral("月报"));
        toasts.clear();
        click(find<QWidget>("dialogOk"));
        ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
        EXPECT_EQ(toasts, c.told);
        const QList<CoreDataTemplate> live = drive(CoreDataTemplateService::instance().queryActiveByType(1));
        EXPECT_EQ(live.size(), c.liveAfter);
        PageUtil::closePage(page);
        settle();
    }
}

namespace {
// The template page opened from the entry panel.
class TemplateFromPanelTest : public EntryFixture
{
};
} // namespace

// A template applied while the entry's list is a shared one the user may only read: the list
// refuses the item with its one warning, and that is all. The template page stays open, the
// entry keeps what was typed, nothing is made and no detail opens.
TEST_F(TemplateFromPanelTest, ARefusedApplyKeepsThePageAndTheEntry)
{
    const qint64 viewer = 7;
    const QString list = QStringLiteral("shared-list");
    QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), viewer));
    drive(CategoryDao::instance().insert(
        CategoryEntity {
            .categoryIndexId = list, .title = QStringLiteral("共享清单"), .userId = viewer, .ownerId = 5 },
        true));
    drive(CategoryMemberDao::instance().upsert(
        CategoryMember { .categoryId = list, .userId = viewer, .state = 1, .canWrite = 0 }));
    putTemplate(QStringLiteral("t"), 1, QStringLiteral("周报"), 100, viewer);

    // Another item is open in the detail pane.
    globalProviderContainer().read(currentTodoIndexIdProvider).setCurrentTodoIndexId(QStringLiteral("shown-before"));
    openPanel();
    pending().setCategoryIndexId(list);
    typeTitle(QStringLiteral("写周报"));
    click(panel->findChild<QToolButton *>(QStringLiteral("templatesButton")));
    settle();
    QPointer<TemplateSelectPage> page = window->findChild<TemplateSelectPage *>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->templates().size() == 1; }, 10000));
    QWidget *card = page->findChild<QWidget *>(QStringLiteral("templateCard"));
    ASSERT_NE(card, nullptr);
    click(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 10000));
    // The apply has ended once the page takes taps again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page || !page->isApplying(); }, 10000));
    settle();

    EXPECT_TRUE(page && page->isVisible()) << "the template page closed";
    EXPECT_EQ(toasts, (QList<std::pair<ToastType, QString>> { { ToastType::warning, TodoWritePermission::refusalText(Todo {}) } }));
    EXPECT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(pending().value().title, QStringLiteral("写周报"));
    EXPECT_EQ(pending().value().categoryIndexId, list);
    EXPECT_TRUE(drive(CoreDataDao::instance().queryCoreDataList(CoreDataQueryDTO { .userId = viewer })).isEmpty());
    EXPECT_EQ(globalProviderContainer().read(currentTodoIndexIdProvider).value(), QStringLiteral("shown-before"));
}
