#include "core/toolkit/AnchorGeometry.h"
#include "core/toolkit/CaptionGeometry.h"
#include "core/toolkit/DatePickerRule.h"
#include "core/toolkit/DialogGeometry.h"
#include "core/toolkit/ListGeometry.h"
#include "core/toolkit/ToastGeometry.h"

#include <gtest/gtest.h>

using namespace tarnwick;

// Pages open as dialogs sized from the window; the sheet dialogs share the height rule.
TEST(DialogGeometry, PageDialogSizeTable)
{
    const struct
    {
        QSizeF window;
        QSizeF dialog;
    } rows[] = {
        { { 1280, 800 }, { 768, 640 } },
        { { 1920, 1080 }, { 1152, 864 } },
        { { 800, 600 }, { 600, 480 } },
        { { 900, 450 }, { 600, 400 } },
        // Below 445 high the 400 floor gives way to 90 % of the window.
        { { 800, 400 }, { 600, 360 } },
        { { 600, 300 }, { 540, 270 } },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(DialogGeometry::pageDialogSize(row.window), row.dialog) << row.window.width();
        EXPECT_EQ(DialogGeometry::sheetDialogMaxHeight(row.window.height()), row.dialog.height());
    }
    EXPECT_EQ(DialogGeometry::sheetDialogMaxSize({ 1280, 800 }), QSizeF(420, 640));
    EXPECT_EQ(DialogGeometry::sheetDialogMaxSize({ 1280, 800 }, 600), QSizeF(600, 640));
    EXPECT_EQ(DialogGeometry::sheetDialogMaxSize({ 400, 380 }), QSizeF(320, 332));
}

// The frame keeps its inset at the sides and 24 (8 when compact) above and below, caps the box
// at its constraints and never reaches past the window.
TEST(DialogGeometry, FrameMarginsAndBox)
{
    EXPECT_EQ(DialogGeometry::horizontalInset(DialogWidth::small), 32);
    EXPECT_EQ(DialogGeometry::horizontalInset(DialogWidth::medium), 24);
    EXPECT_EQ(DialogGeometry::horizontalInset(DialogWidth::large), 16);
    EXPECT_EQ(DialogGeometry::frameMargins({ 1280, 800 }, DialogWidth::small), QMarginsF(32, 24, 32, 24));
    EXPECT_EQ(DialogGeometry::frameMargins({ 480, 480 }, DialogWidth::large), QMarginsF(16, 8, 16, 8));
    EXPECT_EQ(DialogGeometry::frameMargins({ 480, 800 }, DialogWidth::large), QMarginsF(16, 24, 16, 24));

    const QSizeF window(1280, 800);
    const QMarginsF m = DialogGeometry::frameMargins(window, DialogWidth::large);
    const QSizeF cap(420, 1e9);
    EXPECT_EQ(DialogGeometry::frameBoxSize(window, m, { 300, 200 }, { 0, 0 }, cap), QSizeF(300, 200));
    EXPECT_EQ(DialogGeometry::frameBoxSize(window, m, { 900, 200 }, { 0, 0 }, cap), QSizeF(420, 200));
    // Content taller than the window scrolls inside the 752 the margins leave.
    EXPECT_EQ(DialogGeometry::frameBoxSize(window, m, { 300, 5000 }, { 0, 0 }, cap), QSizeF(300, 752));
    // A page dialog asks for at least 600 × 400; a narrow window wins over that minimum.
    EXPECT_EQ(
        DialogGeometry::frameBoxSize(window, m, { 10, 10 }, { 600, 400 }, { 768, 640 }), QSizeF(600, 400));
    EXPECT_EQ(DialogGeometry::frameBoxSize({ 500, 300 }, m, { 10, 10 }, { 600, 400 }, { 768, 640 }),
        QSizeF(468, 252));
}

// The corner setting: 0..3, anything else top right.
// The date sheet is as tall as its month with days no taller than they are wide (56 at most):
// a wide window gets no month stretched to its height. A window too low for that below the
// caption strip gives the sheet all its room, so the calendar's header stays in view.
TEST(DialogGeometry, RisingCalendarIsAsTallAsItsMonth)
{
    // Six rows of days under the 44 high header and the 28 high day names, 12 of room around.
    const auto month = [](double day) { return 44 + 28 + 6 * day + 24; };
    const struct
    {
        QSizeF window;
        double width;
        QSizeF expected;
    } cases[] = {
        { { 1280, 800 }, 420, { 420, month((396 - 16) / 7.0) } }, // the calendar at its widest
        { { 1920, 1080 }, 420, { 420, month((396 - 16) / 7.0) } },
        { { 700, 800 }, 700, { 700, month((396 - 16) / 7.0) } }, // across a small window
        { { 400, 800 }, 400, { 400, month((376 - 16) / 7.0) } },
        { { 800, 600 }, 420, { 420, month((396 - 16) / 7.0) } },
        { { 1280, 400 }, 420, { 420, 350 } }, // too low: all the room below the caption strip
        { { 360, 300 }, 420, { 360, 250 } },
    };
    for (const auto &c : cases) {
        const QSizeF size = DialogGeometry::risingCalendarSize(c.window, c.width, 50);
        EXPECT_NEAR(size.width(), c.expected.width(), 0.01) << c.window.width() << "x" << c.window.height();
        EXPECT_NEAR(size.height(), c.expected.height(), 0.01) << c.window.width() << "x" << c.window.height();
    }
    EXPECT_DOUBLE_EQ(DatePickerRule::monthViewHeight(16 + 7 * 40, 56), 72 + 6 * 40);
    EXPECT_DOUBLE_EQ(DatePickerRule::monthViewHeight(16 + 7 * 90, 56), 72 + 6 * 56);
}

TEST(ToastGeometry, CornerFromSetting)
{
    EXPECT_EQ(ToastGeometry::cornerFromSetting(0), ToastCorner::topLeft);
    EXPECT_EQ(ToastGeometry::cornerFromSetting(1), ToastCorner::topRight);
    EXPECT_EQ(ToastGeometry::cornerFromSetting(2), ToastCorner::bottomLeft);
    EXPECT_EQ(ToastGeometry::cornerFromSetting(3), ToastCorner::bottomRight);
    for (qint64 other : { -1LL, 4LL, 7LL, 1LL << 40 }) {
        EXPECT_EQ(ToastGeometry::cornerFromSetting(other), ToastCorner::topRight) << other;
    }
    EXPECT_EQ(ToastGeometry::stackKey(ToastCorner::bottomLeft), QStringLiteral("bottomLeft"));
}

// Cards are 360 wide, 12 % of the window tall (more when the text needs it, at most 40 %), 20
// from the side, 20 from the top or 40 from the bottom.
TEST(ToastGeometry, SingleCardPlaces)
{
    const QSizeF window(1280, 800);
    EXPECT_EQ(ToastGeometry::cardHeight(800), 96);
    EXPECT_EQ(ToastGeometry::cardHeight(800, 150), 150);
    EXPECT_EQ(ToastGeometry::cardHeight(800, 1000), 320);
    const struct
    {
        ToastCorner corner;
        QRectF rect;
    } rows[] = {
        { ToastCorner::topLeft, { 20, 20, 360, 96 } },
        { ToastCorner::topRight, { 900, 20, 360, 96 } },
        { ToastCorner::bottomLeft, { 20, 664, 360, 96 } },
        { ToastCorner::bottomRight, { 900, 664, 360, 96 } },
    };
    for (const auto &row : rows) {
        const auto stack = ToastGeometry::layout(row.corner, window, { 96 });
        ASSERT_EQ(stack.rects.size(), 1);
        EXPECT_EQ(stack.rects[0], row.rect) << ToastGeometry::stackKey(row.corner).toStdString();
        EXPECT_EQ(stack.dropOldest, 0);
    }
}

// Quick cards in a top corner stack apart (never off the window, never one over another), each
// newer one below; in a bottom corner they do not stack: every card stands on the same bottom
// edge, 40 above the window's, whatever its height, so the newest covers the older ones.
TEST(ToastGeometry, CornerStackingTable)
{
    const struct
    {
        ToastCorner corner;
        QSizeF window;
        QList<double> heights;
        QList<QRectF> rects;
    } rows[] = {
        { ToastCorner::topLeft, { 1280, 800 }, { 96, 96 }, { { 20, 20, 360, 96 }, { 20, 126, 360, 96 } } },
        { ToastCorner::topRight, { 1280, 800 }, { 96, 150 }, { { 900, 20, 360, 96 }, { 900, 126, 360, 150 } } },
        { ToastCorner::bottomRight, { 1280, 800 }, { 96, 96 }, { { 900, 664, 360, 96 }, { 900, 664, 360, 96 } } },
        { ToastCorner::bottomLeft, { 1280, 800 }, { 96, 150, 96 },
            { { 20, 664, 360, 96 }, { 20, 610, 360, 150 }, { 20, 664, 360, 96 } } },
        // Nine cards fill no more room in a bottom corner than one: none leaves early.
        { ToastCorner::bottomLeft, { 800, 600 }, QList<double>(9, 72), QList<QRectF>(9, { 20, 488, 360, 72 }) },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(ToastGeometry::stackKey(row.corner).toStdString());
        const auto stack = ToastGeometry::layout(row.corner, row.window, row.heights);
        EXPECT_EQ(stack.dropOldest, 0);
        EXPECT_EQ(stack.rects, row.rects);
    }
}

// Cards in a top corner start below the caption buttons where they would cover them, and the
// room for a stack shrinks by as much; a corner away from the buttons keeps its place.
TEST(ToastGeometry, TopCardsKeepCaptionButtonsClear)
{
    const QSizeF window(1280, 800);
    const QRectF caption(1142, 0, 138, 50);
    auto stack = ToastGeometry::layout(ToastCorner::topRight, window, { 96, 96 }, caption);
    ASSERT_EQ(stack.rects.size(), 2);
    EXPECT_EQ(stack.rects[0], QRectF(900, 60, 360, 96));
    EXPECT_EQ(stack.rects[1].top(), 60 + 96 + 10);
    for (const QRectF &r : stack.rects) {
        EXPECT_FALSE(r.intersects(caption));
    }
    EXPECT_EQ(ToastGeometry::layout(ToastCorner::topLeft, window, { 96 }, caption).rects[0].top(), 20);
    EXPECT_EQ(ToastGeometry::layout(ToastCorner::bottomRight, window, { 96 }, caption).rects[0].top(), 664);
    // 800 - 60 - 40 = 700 of room: six cards of 96 + 10 need 626, seven 732.
    stack = ToastGeometry::layout(ToastCorner::topRight, window, QList<double>(9, 96), caption);
    EXPECT_EQ(stack.dropOldest, 3);
    EXPECT_LE(stack.rects.last().bottom(), 800 - 40);
}

// A stack taller than the window lets the oldest cards go early; the newest always stays.
TEST(ToastGeometry, OverflowDropsOldest)
{
    // 800 - 60 = 740 of room: seven cards of 96 + 10 need 736.
    auto stack = ToastGeometry::layout(ToastCorner::topRight, { 1280, 800 }, QList<double>(9, 96));
    EXPECT_EQ(stack.dropOldest, 2);
    EXPECT_EQ(stack.rects.size(), 7);
    EXPECT_LE(stack.rects.last().bottom(), 800 - 40);
    stack = ToastGeometry::layout(ToastCorner::topLeft, { 400, 100 }, { 12, 50 });
    EXPECT_EQ(stack.dropOldest, 1);
    EXPECT_EQ(stack.rects, (QList<QRectF> { { 20, 20, 360, 50 } }));
}

// A top bar gives up the part of its width that lies under the caption buttons, and only when
// it reaches up into their rows.
TEST(CaptionGeometry, BarRoomTable)
{
    const QRect caption(1142, 0, 138, 50);
    const struct
    {
        QRect bar;
        int room;
    } rows[] = {
        { { 0, 0, 1280, 56 }, 138 }, // a page over the whole window
        { { 400, 0, 880, 56 }, 138 }, // the right-most column
        { { 400, 0, 800, 56 }, 58 }, // a column ending under the maximise button
        { { 400, 0, 700, 56 }, 0 }, // a middle column beside an open detail
        { { 256, 80, 768, 56 }, 0 }, // a page dialog's bar, below the buttons
        { { 0, 50, 1280, 56 }, 0 }, // a bar just below them
        { { 1200, 0, 80, 56 }, 80 }, // a bar narrower than the buttons
        { { 0, 0, 1280, 0 }, 0 },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(CaptionGeometry::barRoom(row.bar, caption), row.room) << row.bar.x() << "," << row.bar.y();
    }
    EXPECT_EQ(CaptionGeometry::barRoom({ 0, 0, 1280, 56 }, QRect()), 0) << "no caption buttons";
}

// A floating panel that meets the caption buttons moves below them, as far as the room under it
// allows, and shrinks from its top for the rest; pages over the whole window and panels away from
// the buttons keep their place.
TEST(CaptionGeometry, PanelsKeepOutTable)
{
    const QRect caption(562, 0, 138, 50);
    const QSize window(700, 800);
    const struct
    {
        const char *what;
        QRect panel;
        QRect placed;
    } rows[] = {
        { "a page over the window", { 0, 0, 700, 800 }, { 0, 0, 700, 800 } },
        { "a centred dialog below the buttons", { 150, 200, 400, 300 }, { 150, 200, 400, 300 } },
        { "a dialog left of the buttons", { 16, 24, 500, 752 }, { 16, 24, 500, 752 } },
        // A sheet rising to the top: its bottom stays at the window's edge, its top comes down.
        { "a sheet as tall as the window", { 30, 0, 640, 800 }, { 30, 58, 640, 742 } },
        // 24 above and below: it moves down 16 (keeping 8 to the bottom) and gives up 18 more.
        { "a tall dialog", { 16, 24, 668, 752 }, { 16, 58, 668, 734 } },
        // A short panel near the top only moves.
        { "a card at the top", { 400, 10, 280, 100 }, { 400, 58, 280, 100 } },
    };
    for (const auto &row : rows) {
        const QRect placed = CaptionGeometry::keepOut(row.panel, window, caption);
        EXPECT_EQ(placed, row.placed) << row.what;
        if (placed != QRect(QPoint(0, 0), window)) {
            EXPECT_FALSE(placed.intersects(caption)) << row.what;
            EXPECT_LE(placed.bottom(), window.height() - 1) << row.what;
        }
    }
    EXPECT_EQ(CaptionGeometry::keepOut({ 30, 0, 640, 800 }, window, QRect()), QRect(30, 0, 640, 800));
}

// The room around an anchor, and the card's largest size for each side.
TEST(AnchorGeometry, RoomOnEachSide)
{
    const QSizeF window(1000, 800);
    const QRectF anchor(100, 30, 40, 20);
    const AvailableSpace space = AnchorGeometry::availableSpace(anchor, window);
    EXPECT_EQ(space, (AvailableSpace { 30, 750, 100, 860 }));
    EXPECT_EQ(space.toString(), QStringLiteral("top: 30, bottom: 750, left: 100, right: 860"));
    const struct
    {
        AnchorPosition position;
        QSizeF max;
    } rows[] = {
        { AnchorPosition::topLeft, { 100, 30 } },
        { AnchorPosition::topCenter, { 1000, 30 } },
        { AnchorPosition::topRight, { 860, 30 } },
        { AnchorPosition::bottomLeft, { 100, 750 } },
        { AnchorPosition::bottomCenter, { 1000, 750 } },
        { AnchorPosition::bottomRight, { 860, 750 } },
        { AnchorPosition::leftCenter, { 100, 800 } },
        { AnchorPosition::rightCenter, { 860, 800 } },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(AnchorGeometry::maxCardSize(row.position, space, window), row.max)
            << static_cast<int>(row.position);
    }
    // Insets shrink the usable height; an anchor off the window leaves no room, never less.
    const AvailableSpace inset = AnchorGeometry::availableSpace(anchor, window, 10, 20);
    EXPECT_EQ(inset, (AvailableSpace { 20, 720, 100, 860 }));
    EXPECT_EQ(
        AnchorGeometry::maxCardSize(AnchorPosition::leftCenter, inset, window, 10, 20), QSizeF(100, 770));
    const AvailableSpace outside = AnchorGeometry::availableSpace(QRectF(-50, -50, 10, 10), window);
    EXPECT_EQ(AnchorGeometry::maxCardSize(AnchorPosition::topLeft, outside, window), QSizeF(0, 0));
}

// The card's follower point lands on the anchor's target point plus the offset, and a card that
// would stick out of the window is pushed back in.
TEST(AnchorGeometry, CardPlacement)
{
    const QSizeF window(1000, 800);
    const QRectF anchor(500, 400, 40, 20);
    // Above the anchor, centred, 8 to the right (the entry toolbar's priority chooser).
    EXPECT_EQ(AnchorGeometry::cardPosition(anchor, { 0.5, 0 }, { 0.5, 1 }, { 8, 0 }, { 100, 60 }, window),
        QPointF(478, 340));
    // Left of the anchor, centred vertically.
    EXPECT_EQ(AnchorGeometry::cardPosition(anchor, { 0, 0.5 }, { 1, 0.5 }, {}, { 100, 60 }, window),
        QPointF(400, 380));
    // Near the left edge a centred card is kept inside.
    EXPECT_EQ(
        AnchorGeometry::cardPosition(QRectF(5, 400, 20, 20), { 0.5, 0 }, { 0.5, 1 }, {}, { 100, 60 }, window),
        QPointF(0, 340));
}

// Reorder actions: none for a single row; "down" reports from + 2 and "to the end" the count.
TEST(ListGeometry, ReorderActionTable)
{
    using K = ReorderAction;
    EXPECT_TRUE(ListGeometry::reorderActions(0, 1).isEmpty());
    EXPECT_EQ(ListGeometry::reorderActions(0, 5),
        (QList<ReorderAction> { { K::down, "下移", 0, 2 }, { K::toEnd, "移到末尾", 0, 5 } }));
    EXPECT_EQ(ListGeometry::reorderActions(4, 5),
        (QList<ReorderAction> { { K::toStart, "移到开头", 4, 0 }, { K::up, "上移", 4, 3 } }));
    const auto middle = ListGeometry::reorderActions(2, 5);
    ASSERT_EQ(middle.size(), 4);
    EXPECT_EQ(middle[2], (ReorderAction { K::down, "下移", 2, 4 }));
    EXPECT_EQ(ListGeometry::reorderActions(3, 5)[3], (ReorderAction { K::toEnd, "移到末尾", 3, 5 }));
    // Horizontal lists name the moves by the reading direction.
    EXPECT_EQ(ListGeometry::reorderActions(1, 3, false)[1].name, QStringLiteral("左移"));
    EXPECT_EQ(ListGeometry::reorderActions(1, 3, false)[2].name, QStringLiteral("右移"));
    EXPECT_EQ(ListGeometry::reorderActions(1, 3, false, true)[1].name, QStringLiteral("右移"));
    // No action ever reports a move onto the row's own place.
    for (int n = 1; n < 6; ++n) {
        for (int i = 0; i < n; ++i) {
            for (const ReorderAction &a : ListGeometry::reorderActions(i, n)) {
                EXPECT_NE(a.to, a.from);
                EXPECT_NE(a.to, a.from + 1);
            }
        }
    }
}

// Padding sharing between header, rows and footer, vertical and horizontal.
TEST(ListGeometry, PaddingTable)
{
    const QMarginsF p(1, 2, 3, 4); // left, top, right, bottom
    using P = ListGeometry::Padding;
    EXPECT_EQ(ListGeometry::sharePadding(p, false, false), (P { {}, p, {} }));
    EXPECT_EQ(ListGeometry::sharePadding(p, true, false), (P { { 1, 2, 3, 0 }, { 1, 0, 3, 4 }, {} }));
    EXPECT_EQ(ListGeometry::sharePadding(p, false, true), (P { {}, { 1, 2, 3, 0 }, { 1, 0, 3, 4 } }));
    EXPECT_EQ(
        ListGeometry::sharePadding(p, true, true), (P { { 1, 2, 3, 0 }, { 1, 0, 3, 0 }, { 1, 0, 3, 4 } }));
    EXPECT_EQ(ListGeometry::sharePadding(p, true, true, false),
        (P { { 1, 2, 0, 4 }, { 0, 2, 0, 4 }, { 0, 2, 3, 4 } }));
}

// The toggle pill: cut to a segment, centred under the choice, kept inside the row.
TEST(ListGeometry, ToggleGeometry)
{
    auto pill = ListGeometry::togglePill(2, 0, 80, 60, 100);
    EXPECT_EQ(pill.totalWidth, 100);
    EXPECT_EQ(pill.segmentWidth, 50);
    EXPECT_EQ(pill.pillWidth, 50);
    EXPECT_EQ(pill.pillLeft, 0);
    pill = ListGeometry::togglePill(3, 2, 80, 20, 1000);
    EXPECT_EQ(pill.totalWidth, 240);
    EXPECT_EQ(pill.pillLeft, 40 - 10 + 160);
    EXPECT_EQ(ListGeometry::togglePill(0, 0, 80, 20, 1000).totalWidth, 0);
    EXPECT_EQ(ListGeometry::segmentWidth({ "系统", "白天", "夜晚" }), 48);
    EXPECT_EQ(ListGeometry::segmentWidth({}), 16);
}
