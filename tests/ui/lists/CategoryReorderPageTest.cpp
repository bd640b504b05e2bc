#include "SidePanelTestSupport.h"

#include "ui/lists/CategoryReorderPage.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/RowAnimations.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class CategoryReorderPageTest : public ListsFixture
{
protected:
    // "甲" (open) with its child "甲一", then "乙".
    CategoryReorderPage *openWithTree()
    {
        putCategory({ .categoryIndexId = QStringLiteral("a"), .title = QStringLiteral("甲"), .expanded = 1, .trend = 100 });
        putCategory({ .categoryIndexId = QStringLiteral("a1"), .parentIndexId = QStringLiteral("a"),
            .title = QStringLiteral("甲一"), .trend = 100 });
        putCategory({ .categoryIndexId = QStringLiteral("b"), .title = QStringLiteral("乙"), .trend = 300 });
        auto *page = new CategoryReorderPage(window);
        page->setGeometry(0, 0, 600, 600);
        page->show();
        waitForData();
        return page;
    }
    static CategoryEntity stored(const char *id)
    {
        return drive(CategoryDao::instance().getCategoryWithIndexId(QString::fromLatin1(id))).value_or(CategoryEntity {});
    }
    // Presses row `from`, drags it to `to` over the rows, checks where it would land, lets go.
    static void drag(CategoryReorderPage *page, int from, QPoint to, CategoryReorderPage::DropTarget expected)
    {
        QListView *view = page->list()->rowsView();
        QWidget *viewport = view->viewport();
        const auto send = [viewport](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        const QPoint start = view->visualRect(view->model()->index(from, 0)).center() - QPoint(40, 0);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(page->dropTarget(), expected);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(page->dropTarget().index, -1);
    }
    static QRect rowRect(CategoryReorderPage *page, int row)
    {
        QListView *view = page->list()->rowsView();
        return view->visualRect(view->model()->index(row, 0));
    }
};

} // namespace

// The page lists the tree in display order; a move below the category's own child is refused
// with its error card and writes nothing, a move elsewhere is written; the arrow closes a
// category with children, turning.
TEST_F(CategoryReorderPageTest, MovesAndTheirRefusals)
{
    CategoryReorderPage *page = openWithTree();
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
        [&] { return !page->rows().isEmpty() && page->rows().first().id == QStringLiteral("b"); }, 10000));

    page->toggleRow(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->rows().size() == 2; }, 10000));
    // Its arrow turns to the closed state over 200 ms, then rests.
    EXPECT_TRUE(page->arrows().isAnimating(QStringLiteral("a")));
    EXPECT_FALSE(page->arrows().isAnimating(QStringLiteral("b")));
    clock->advance(200);
    EXPECT_FALSE(page->arrows().isRunning());
}

// A row let go over the middle of another (outlined meanwhile) becomes its child; let go over
// its own sub-category it is refused with its error card and nothing is written; let go in the
// upper part of a row it moves into the gap above it.
TEST_F(CategoryReorderPageTest, DraggingOntoARowMakesAChild)
{
    CategoryReorderPage *page = openWithTree();
    ASSERT_EQ(page->rows().size(), 3);

    drag(page, 2, rowRect(page, 0).center(), { 0, true });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored("b").parentIndexId == QStringLiteral("a"); }, 10000));
    EXPECT_EQ(stored("b").trend, 300);
    waitForData();

    drag(page, 0, rowRect(page, 1).center(), { 1, true });
    waitForData();
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last(), std::make_pair(ToastType::error, QStringLiteral("不能将分类移动到自己的子分类")));
    EXPECT_EQ(stored("a").parentIndexId, QString());

    // "乙" (the last row) into the gap above "甲一": the first child of "甲".
    drag(page, 2, rowRect(page, 1).topLeft() + QPoint(100, 2), { 1, false });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored("b").trend < 100; }, 10000));
    EXPECT_EQ(stored("b").parentIndexId, QStringLiteral("a"));
}
