/*
 * Drives a reorderable list widget offscreen and checks the moves it reports, its layout and its
 * complaint about rows without keys. Each test builds a small item model, hands it to the list and
 * reads the outcome from the reorder callback, widget geometry or the captured log. Reorder
 * actions are reached through the accessibility tree as well as the keyboard, so both routes are
 * held to the same (from, to) convention. Geometry is read only after the list is shown and events
 * have settled.
 */
#include "ToolkitTestSupport.h"

#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using ReorderableListTest = ToolkitFixture;

// The caller owns the returned model. Keys run id0, id1 and so on under the list's key role; with
// keyed false the role stays unset, and n = 0 gives an empty model.
QStandardItemModel *rows(int n, bool keyed = true)
{
    auto *model = new QStandardItemModel;
    for (int i = 0; i < n; ++i) {
        auto *item = new QStandardItem(QStringLiteral("第%1项").arg(i));
        if (keyed) {
            item->setData(QStringLiteral("id%1").arg(i), ProxyDropableReorderableListView::kKeyRole);
        }
        model->appendRow(item);
    }
    return model;
}

// Looks the row up as a child of the rows view's accessible interface, using the row number as
// child index. Null when either interface is missing.
QAccessibleActionInterface *actionsOf(ProxyDropableReorderableListView &list, int row)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list.rowsView());
    QAccessibleInterface *child = iface ? iface->child(row) : nullptr;
    return child ? child->actionInterface() : nullptr;
}
} // namespace

// Rows offer their reorder actions to assistive technology and on the keyboard; each reports
// (from, to) with to counted before the row is taken out.
TEST_F(ReorderableListTest, ReorderActions)
{
    ProxyDropableReorderableListView list(window);
    std::unique_ptr<QStandardItemModel> model(rows(5));
    list.setModel(model.get());
    QList<std::pair<int, int>> moves;
    list.setOnReorder([&moves](int from, int to) { moves.append({ from, to }); });
    list.resize(300, 400);
    list.show();
    settle();

    EXPECT_EQ(actionsOf(list, 0)->actionNames(), (QStringList { "下移", "移到末尾" }));
    EXPECT_EQ(actionsOf(list, 4)->actionNames(), (QStringList { "移到开头", "上移" }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list.rowsView())->child(2)->text(QAccessible::Name),
        QStringLiteral("第2项"));
    // Moving row 2 down one passes row 3 and lands before row 4, hence (2, 4); sending row 3 to
    // the end gives the row count, (3, 5).
    actionsOf(list, 2)->doAction(QStringLiteral("下移"));
    actionsOf(list, 3)->doAction(QStringLiteral("移到末尾"));
    actionsOf(list, 0)->doAction(QStringLiteral("移到开头")); // not offered on the first row
    // The callback only records, so the model keeps its order and both key presses start from row
    // 1.
    list.rowsView()->setCurrentIndex(model->index(1, 0));
    QTest::keyClick(list.rowsView(), Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(list.rowsView(), Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(moves, (QList<std::pair<int, int>> { { 2, 4 }, { 3, 5 }, { 1, 0 }, { 1, 0 } }));

    // A single row offers nothing; rows added later get their actions.
    std::unique_ptr<QStandardItemModel> one(rows(1));
    list.setModel(one.get());
    EXPECT_TRUE(actionsOf(list, 0)->actionNames().isEmpty());
    auto *extra = new QStandardItem(QStringLiteral("新"));
    extra->setData(QStringLiteral("new"), ProxyDropableReorderableListView::kKeyRole);
    one->appendRow(extra);
    EXPECT_EQ(actionsOf(list, 1)->actionNames(), (QStringList { "移到开头", "上移" }));
}

// Header, rows and footer scroll as one; an empty list shows only header and footer; the
// padding is shared out as the rule says.
TEST_F(ReorderableListTest, HeaderFooterAndPadding)
{
    ProxyDropableReorderableListView list(window);
    std::unique_ptr<QStandardItemModel> empty(rows(0));
    list.setModel(empty.get());
    auto *header = new QLabel(QStringLiteral("头"));
    header->setFixedHeight(30);
    auto *footer = new QLabel(QStringLiteral("尾"));
    footer->setFixedHeight(20);
    list.setHeader(header);
    list.setFooter(footer);
    list.setPadding(QMargins(1, 2, 3, 4));
    list.resize(300, 400);
    list.show();
    settle();
    EXPECT_EQ(list.rowsView()->height(), 0);
    EXPECT_EQ(header->mapTo(list.widget(), QPoint()).y(), 2);
    // With no rows between them, the footer sits directly below the 30 pixel header.
    EXPECT_EQ(footer->mapTo(list.widget(), QPoint()).y(), 2 + 30);
    EXPECT_EQ(list.sharedPadding().rows, QMarginsF(1, 0, 3, 0));

    std::unique_ptr<QStandardItemModel> many(rows(200));
    list.setModel(many.get());
    settle();
    // The rows view grows past the 400 pixel viewport instead of scrolling inside itself, which
    // pushes the footer down with it.
    EXPECT_GT(list.rowsView()->height(), 400);
    EXPECT_GT(footer->mapTo(list.widget(), QPoint()).y(), 400);
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
}

// A row without a key is reported.
TEST_F(ReorderableListTest, RowsNeedKeys)
{
    ProxyDropableReorderableListView list(window);
    std::unique_ptr<QStandardItemModel> model(rows(2, false));
    list.setModel(model.get());
    // The report comes from setModel itself; the list is never shown here.
    EXPECT_TRUE(logged(QStringLiteral("reorderable list row 0 has no key")));
}
