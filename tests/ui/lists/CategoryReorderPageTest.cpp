#include "SidePanelTestSupport.h"

#include "ui/lists/CategoryReorderPage.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class CategoryReorderPageTest : public ListsFixture
{
};

} // namespace

// The page lists the tree in display order; a move below the category's own child is refused
// with its error card and writes nothing, a move elsewhere is written; the arrow closes a
// category with children.
TEST_F(CategoryReorderPageTest, MovesAndTheirRefusals)
{
    putCategory({ .categoryIndexId = QStringLiteral("a"), .title = QStringLiteral("甲"), .expanded = 1, .trend = 100 });
    putCategory({ .categoryIndexId = QStringLiteral("a1"), .parentIndexId = QStringLiteral("a"),
        .title = QStringLiteral("甲一"), .trend = 100 });
    putCategory({ .categoryIndexId = QStringLiteral("b"), .title = QStringLiteral("乙"), .trend = 300 });
    auto *page = new CategoryReorderPage(window);
    page->setGeometry(0, 0, 600, 600);
    page->show();
    waitForData();
    ASSERT_EQ(page->rows().size(), 3);
    EXPECT_EQ(page->rows().at(1).id, QStringLiteral("a1"));

    page->moveRow(0, 2);
    waitForData();
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last(), std::make_pair(ToastType::error, QStringLiteral("不能将分类移动到自己的子分类")));
    EXPECT_EQ(drive(CategoryDao::instance().getCategoryWithIndexId(QStringLiteral("a")))->trend, 100);

    // "乙" to the top: a root before "甲".
    page->moveRow(2, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !page->rows().isEmpty() && page->rows().first().id == QStringLiteral("b"); }, 2000));

    page->toggleRow(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->rows().size() == 2; }, 2000));
}
