#include "TaskSheetTestSupport.h"

#include "core/categories/CoreDataTemplateService.h"
#include "core/db/CoreDataDao.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "ui/entry/TemplateSelectPage.h"
#include "ui/toolkit/PageUtil.h"

#include <QLabel>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class TemplateSelectPageTest : public EntryDbFixture
{
protected:
    static void putTemplate(const QString &id, qint64 type, const QString &title, qint64 trend)
    {
        Todo item;
        item.type = type;
        item.title = title;
        const QString snapshot
            = CoreDataTemplateService::encodeSnapshot(CoreDataTemplateService::buildSnapshot(item));
        drive(CoreDataTemplateDao::instance().insert(CoreDataTemplate { .templateIndexId = id,
                                                         .userId = -1,
                                                         .type = type,
                                                         .title = title,
                                                         .contentJson = snapshot,
                                                         .tagTitlesJson = QStringLiteral("[]"),
                                                         .trend = trend },
            false));
    }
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
