#include "ToolkitTestSupport.h"

#include "ui/toolkit/AnchorWidget.h"
#include "ui/toolkit/SyncOrConnectionIndicator.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QPushButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using AnchorTest = ToolkitFixture;
using IndicatorTest = ToolkitFixture;

QWidget *tallContent()
{
    auto *w = new QLabel(QStringLiteral("选项"));
    w->setMinimumSize(120, 300);
    return w;
}
} // namespace

// Before the anchor is drawn, show does nothing; hide on a closed controller does nothing; show
// again replaces the open card; a press outside closes it.
TEST_F(AnchorTest, OpenAndClose)
{
    AnchorController controller;
    auto *anchor
        = new AnchorWidget(new QPushButton(QStringLiteral("优先级")), tallContent, &controller, {}, window);
    controller.hide();
    controller.show();
    EXPECT_FALSE(controller.isOpen());
    anchor->setGeometry(600, 500, 80, 30);
    anchor->show();
    anchor->repaint();
    controller.show();
    ASSERT_TRUE(controller.isOpen());
    ModalLayer *first = controller.layer();
    controller.show();
    settle();
    EXPECT_NE(controller.layer(), first);
    EXPECT_EQ(host()->layers().size(), 1);
    pressOutside();
    EXPECT_FALSE(controller.isOpen());
}

// The card is limited to the room on its side: near the top edge a topCenter card is only as
// tall as the room above the anchor (less padding); a leftCenter card only as wide as the room
// to the left. It follows the anchor when the anchor moves, and goes when the anchor goes.
TEST_F(AnchorTest, RoomAndFollowing)
{
    AnchorController controller;
    auto *button = new QPushButton(QStringLiteral("分类"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *anchor = new AnchorWidget(button, tallContent, &controller, {}, window);
    anchor->setGeometry(600, 60, 80, 30);
    anchor->show();
    anchor->repaint();
    controller.show();
    QRect card = controller.layer()->placedGeometry();
    EXPECT_EQ(card.height(), 60 - 16);
    EXPECT_EQ(card.bottom() + 1 + 8, 60);
    anchor->move(600, 400);
    settle();
    EXPECT_EQ(controller.layer()->panel()->geometry().bottom() + 1 + 8, 400);

    AnchorOptions left;
    left.position = AnchorPosition::leftCenter;
    left.targetAnchor = { 0, 0.5 };
    left.followerAnchor = { 1, 0.5 };
    auto wide = [] {
        auto *w = new QLabel(QStringLiteral("很宽的内容"));
        w->setMinimumSize(400, 40);
        return w;
    };
    AnchorController other;
    auto *side = new AnchorWidget(new QPushButton(QStringLiteral("重要")), wide, &other, left, window);
    side->setGeometry(100, 300, 40, 30);
    side->show();
    side->repaint();
    other.show();
    EXPECT_EQ(other.layer()->placedGeometry().width(), 100 - 16);
    delete side;
    settle();
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(top(), controller.layer());
}

// The dot's status: amber only for online with changes waiting; red offline whatever is waiting;
// grey while unknown; the spinner replaces the dot while syncing.
TEST_F(IndicatorTest, DisplayStatusTable)
{
    using S = ServerConnectionStatus;
    using D = ConnectionDisplay;
    const struct
    {
        S status;
        bool pending;
        D shown;
        const char *tip;
    } rows[] = {
        { S::online, false, D::online, "服务器连接正常" },
        { S::online, true, D::needsSync, "已连接服务器，但有数据等待同步" },
        { S::offline, true, D::offline, "无法连接服务器" },
        { S::unknown, true, D::unknown, "正在检测服务器连接" },
    };
    SyncOrConnectionIndicator indicator(24, 9, window);
    for (const auto &row : rows) {
        indicator.setState(false, row.status, row.pending);
        EXPECT_EQ(indicator.display(), row.shown);
        EXPECT_EQ(indicator.toolTip(), QString::fromUtf8(row.tip));
    }
    EXPECT_EQ(
        SyncOrConnectionIndicator::colorOf(D::offline), ToolkitTheme::color(ToolkitTheme::scheme().error));
    EXPECT_NE(
        SyncOrConnectionIndicator::colorOf(D::needsSync), SyncOrConnectionIndicator::colorOf(D::online));
    indicator.setState(true, S::offline, false);
    EXPECT_FALSE(indicator.findChild<QWidget *>("server_connection_dot")->isVisibleTo(&indicator));
    EXPECT_TRUE(indicator.findChild<QWidget *>("sync_busy_indicator")->isVisibleTo(&indicator));
}

// A change is logged once; the same inputs again log nothing; a tap opens the legend.
TEST_F(IndicatorTest, LoggingAndLegend)
{
    SyncOrConnectionIndicator indicator(24, 9, window);
    indicator.show();
    indicator.setState(false, ServerConnectionStatus::online, true);
    const auto count = [this] {
        int n = 0;
        for (const auto &[level, line] : logs) {
            n += line.startsWith(QStringLiteral("sync indicator build: ")) ? 1 : 0;
        }
        return n;
    };
    const int before = count();
    indicator.setState(false, ServerConnectionStatus::online, true);
    EXPECT_EQ(count(), before);
    EXPECT_TRUE(logged(QStringLiteral("displayStatus=needsSync")));
    indicator.setState(true, ServerConnectionStatus::online, true);
    click(&indicator);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->findChildren<QLabel *>("legendRow").size(), 4);
}
