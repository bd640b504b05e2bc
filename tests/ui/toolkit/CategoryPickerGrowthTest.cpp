/*
 * Opens the category picker over a 1280 by 800 window and checks that unfolding a parent enlarges
 * the dialog instead of making it scroll. The fixture adds a shown window to the database set-up,
 * and the test stores a collapsed parent with one child before opening the dialog. It then waits
 * for the tree and a settled panel, records the height, toggles the parent and measures again.
 */
#include "../../core/categories/CategoryTestSupport.h"

#include "ui/toolkit/CategorySelectWidget.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/FitScrollArea.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/TreeWidget.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace tarnwick;

namespace {

class CategoryPickerGrowthTest : public tarnwick::test::CategoryDbTest
{
protected:
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        window = new QWidget;
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete window;
        QApplication::processEvents();
        // processEvents() does not run deleteLater() requests here, so they are flushed explicitly
        // before the base fixture is torn down.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CategoryDbTest::TearDown();
    }
    QWidget *window = nullptr;
};

} // namespace

// Expanding a node of the category picker grows the dialog until the children show: on a window
// with room the picker never hides rows behind a scroll bar.
TEST_F(CategoryPickerGrowthTest, ExpandingANodeGrowsTheDialog)
{
    SpUtil::putBool(QStringLiteral("root_category_expanded"), true);
    putCategory(CategoryEntity { .categoryIndexId = "p", .title = "学习", .expanded = 0, .syncState = 100 });
    putCategory(CategoryEntity {
        .categoryIndexId = "c", .parentIndexId = "p", .title = "英语", .expanded = 0, .syncState = 100 });
    DialogUtil::showCategorySelectDialog(window, std::nullopt, [](std::optional<CategoryEntity>) {}, {});
    ModalLayer *layer = ModalHost::of(window)->topLayer();
    ASSERT_NE(layer, nullptr);
    TreeWidget *tree = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tree = layer->findChild<TreeWidget *>(QStringLiteral("categoryTree"));
            return tree && tree->isRowShown(QStringLiteral("p"));
        },
        3000));
    auto *scroll = layer->findChild<FitScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The baseline height is valid only once the panel has reached its placed geometry; read
    // earlier, later growth could come from the opening itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->panel()->geometry() == layer->placedGeometry(); }, 10000));
    const int before = layer->panel()->height();

    tree->toggle(QStringLiteral("p"));
    ASSERT_TRUE(tree->isRowShown(QStringLiteral("c")));
    // One extra row is the least growth accepted: from 400 with 40-high rows, the panel must reach
    // 440.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return layer->panel()->height() >= before + tree->options().rowHeight; }, 10000))
        << "the dialog stayed " << layer->panel()->height() << " high";
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the new row hides behind a scroll bar";
    QWidget *child = tree->row(QStringLiteral("c"));
    ASSERT_NE(child, nullptr);
    // Maps the row into viewport coordinates, so contains() also fails for a partly clipped row.
    const QRect inView(child->mapTo(scroll->viewport(), QPoint(0, 0)), child->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView));
}
