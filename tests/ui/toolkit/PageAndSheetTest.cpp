#include "ToolkitTestSupport.h"

#include "core/detail/DetailState.h"
#include "core/shell/Hct.h"
#include "core/shell/PackageUtil.h"
#include "core/shell/PaintColors.h"
#include "core/shell/ThemeInfo.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"
#include "ui/toolkit/AppBarRightCloseWidget.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/CalendarCellWidget.h"
#include "ui/toolkit/DateRangePicker.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// A window with the application's router in it.
class PageTest : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        mount(1280, 800);
    }
    void TearDown() override
    {
        PackageUtil::setGlobalContext(nullptr);
        ToolkitFixture::TearDown();
    }
    void mount(int w, int h)
    {
        PackageUtil::setGlobalContext(nullptr);
        openWindow(w, h);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(RouteTable::routes(), window);
        layout->addWidget(nav);
        PackageUtil::setGlobalContext(nav);
        nav->go(QStringLiteral("/aboutPage"));
        settle();
    }
    Navigator *nav = nullptr;
};
using SheetTest = ToolkitFixture;
} // namespace

// Below 768 a page is pushed as a route with its parameters; from 768 it is a dialog of the
// page size, and a press outside closes it.
TEST_F(PageTest, RouteOrDialogByWidth)
{
    mount(767, 800);
    PageUtil::openPage(nav, QStringLiteral("quadrantpage"), { { "title", "重要" } });
    EXPECT_EQ(nav->currentPath(), QStringLiteral("/quadrantPage"));
    EXPECT_EQ(top(), nullptr);

    const struct
    {
        int w, h;
        QSize dialog;
    } rows[] = { { 768, 700, { 600, 560 } }, { 1280, 800, { 768, 640 } }, { 800, 600, { 600, 480 } } };
    for (const auto &row : rows) {
        mount(row.w, row.h);
        ModalLayer *layer = PageUtil::openPage(nav, QStringLiteral("quadrantpage"), { { "title", "重要" } });
        ASSERT_NE(layer, nullptr) << row.w;
        EXPECT_EQ(nav->depth(), 1);
        EXPECT_EQ(layer->panel()->size(), row.dialog) << row.w;
        pressOutside();
        EXPECT_EQ(top(), nullptr);
    }
}

// The entry panel's free area is transparent: on a wide window the half-transparent surface of
// its dialog shows through it, on a narrow one the barrier of its route over the page below;
// its fields lie on the opaque surface. Other pages are opaque.
TEST_F(PageTest, EntryPanelSurface)
{
    for (const int width : { 1280, 700 }) {
        SCOPED_TRACE(width);
        mount(width, 800);
        PageUtil::openPage(nav, PageUtil::kInputRouteName);
        settle();
        MyInputWidget *panel = width >= 768 ? top()->findChild<MyInputWidget *>() : nav->findChild<MyInputWidget *>();
        ASSERT_NE(panel, nullptr);
        if (width >= 768) {
            EXPECT_NEAR(static_cast<SurfaceFrame *>(top()->panel())->fillColor().alphaF(), 0.5, 0.01);
        }
        QImage drawn(panel->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::red);
        panel->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        // The free area above the fields, beside the mode switch: what lies behind shows.
        auto *free = panel->findChild<QWidget *>(QStringLiteral("entryFreeArea"));
        ASSERT_NE(free, nullptr);
        const QPoint inFree = free->mapTo(panel, QPoint(free->width() / 2, free->height() / 3));
        EXPECT_EQ(drawn.pixelColor(inFree).rgb(), QColor(Qt::red).rgb());
        auto *fields = panel->findChild<QWidget *>(QStringLiteral("entryPanel"));
        const QPoint inFields = fields->mapTo(panel, QPoint(4, fields->height() - 4));
        EXPECT_EQ(drawn.pixelColor(inFields).rgb(), ToolkitTheme::color(ToolkitTheme::scheme().surface).rgb());
        if (width >= 768) {
            top()->dismiss();
        } else {
            nav->pop();
        }
        settle();
    }
    mount(1280, 800);
    PageUtil::openPage(nav, QStringLiteral("aboutpage"));
    EXPECT_EQ(static_cast<SurfaceFrame *>(top()->panel())->fillColor().alpha(), 255);
    top()->dismiss();
    settle();
}

// A page opened for a result hands back what it closed with, and nothing when dismissed.
TEST_F(PageTest, PageForResult)
{
    QList<QVariant> results;
    auto *page = new QLabel(QStringLiteral("模板"));
    PageUtil::openPageForResult(nav, page, [&results](const QVariant &v) { results << v; });
    EXPECT_EQ(top()->panel()->size(), QSize(768, 640));
    EXPECT_TRUE(PageUtil::closePage(page, QStringLiteral("t1")));
    settle();
    PageUtil::openPageForResult(nav, new QLabel, [&results](const QVariant &v) { results << v; });
    pressOutside();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toString(), QStringLiteral("t1"));
    EXPECT_FALSE(results[1].isValid());

    mount(600, 700);
    PageUtil::openPageForResult(nav, new QLabel, [](const QVariant &) {});
    EXPECT_EQ(top()->panel()->geometry(), QRect(0, 0, 600, 700));
    top()->dismiss();
    settle();
}

// The close button takes no room on a small window and closes the page's dialog on a wide one.
TEST_F(PageTest, AppBarCloseButton)
{
    auto *page = new QWidget;
    auto *bar = new AppBarRightCloseWidget(page);
    page->setMinimumSize(100, 100);
    DialogUtil::showCustomDialog(nav, page);
    settle();
    EXPECT_TRUE(bar->button()->isVisible());
    click(bar->button());
    EXPECT_EQ(top(), nullptr);

    mount(700, 800);
    auto *small = new AppBarRightCloseWidget(nav->currentPage());
    small->show();
    settle();
    EXPECT_EQ(small->width(), 0);
    EXPECT_FALSE(small->button()->isVisible());
}

// The room of the caption buttons is in the middle column while no item is open, in the detail
// column while one is; the window alone draws the buttons, so they never show twice. A window too
// narrow for a detail column opens the item over the workspace, so the middle column keeps the
// room then as well, and follows the window's width as it changes; so does a page pushed over
// the whole workspace while the item stays open below it.
TEST_F(PageTest, CaptionButtonsFollowTheOpenItem)
{
    auto *buttons = new RealWindowButtons(nullptr, window);
    // Two top bars along the window's top edge, each with the room of its column at its end.
    const auto barWith = [this](PageWindowButtons *room) {
        auto *bar = new QWidget(window);
        auto *row = new QHBoxLayout(bar);
        row->addStretch(1);
        row->addWidget(room);
        return bar;
    };
    auto *center = new CenterPageWindowButtons;
    auto *right = new RightPageWindowButtons;
    QWidget *bars[] = { barWith(center), barWith(right) };
    // `besideDetail`: the middle bar ends where the detail column's begins, as on the workspace;
    // otherwise both span the window, the middle one as a page pushed over the workspace would.
    const auto place = [&](bool besideDetail = false) {
        buttons->move(window->width() - buttons->width(), 0);
        buttons->show();
        const int middle = besideDetail ? window->width() / 2 : window->width();
        bars[0]->setGeometry(0, 0, middle, 56);
        bars[1]->setGeometry(besideDetail ? middle : 0, 0, window->width() - (besideDetail ? middle : 0), 56);
        for (QWidget *bar : bars) {
            bar->show();
        }
        buttons->raise();
        settle();
    };
    place();
    EXPECT_TRUE(center->findChildren<RealWindowButtons *>().isEmpty());
    EXPECT_TRUE(center->showsButtons());
    EXPECT_FALSE(right->showsButtons());
    EXPECT_EQ(center->room(), 138);
    EXPECT_EQ(right->room(), 0);
    auto &current = globalProviderContainer().read(currentTodoIndexIdProvider);
    current.setCurrentTodoIndexId(QStringLiteral("t1"));
    place(true);
    EXPECT_FALSE(center->showsButtons());
    EXPECT_EQ(center->room(), 0);
    EXPECT_EQ(right->room(), 138);
    // A page over the whole workspace (search opened from the list) is the right-most column
    // while the item stays open beside the list below it.
    place();
    EXPECT_TRUE(center->showsButtons());
    EXPECT_EQ(center->room(), 138) << "a page over the workspace has no detail column beside it";

    window->resize(800, 600);
    place();
    EXPECT_EQ(center->room(), 138) << "a narrow window has no detail column to hold the room";
    EXPECT_EQ(right->room(), 138);
    window->resize(1280, 800);
    place(true);
    EXPECT_EQ(center->room(), 0);

    current.clear();
    place();
    EXPECT_TRUE(center->showsButtons());
    EXPECT_EQ(center->room(), 138);
}

// Below 768 a sheet rises from the bottom edge across the window's width with rounded top
// corners; from 768 it is a centred dialog at most 420 wide.
TEST_F(SheetTest, ResponsiveContainer)
{
    openWindow(767, 800);
    auto *content = new QWidget;
    content->setMinimumSize(100, 200);
    BottomSheetUtil::showResponsiveBottomDialog(window, content);
    ModalLayer *layer = top();
    EXPECT_EQ(layer->objectName(), QStringLiteral("bottomSheet"));
    auto *frame = static_cast<SurfaceFrame *>(layer->panel());
    EXPECT_EQ(layer->placedGeometry(), QRect(0, 600, 767, 200));
    frame->setGeometry(layer->placedGeometry());
    EXPECT_EQ(frame->border().radii().topLeft, 16);
    EXPECT_EQ(frame->border().radii().bottomLeft, 0);
    // A downward drag far enough closes it; a short one does not.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(frame, QPoint(50, 40));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(50, 40));
    settle();
    EXPECT_EQ(top(), layer);
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(frame, QPoint(50, 150));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(50, 150));
    settle();
    EXPECT_EQ(top(), nullptr);

    openWindow(768, 800);
    content = new QWidget;
    content->setMinimumSize(100, 200);
    BottomSheetUtil::showResponsiveBottomDialog(window, content);
    EXPECT_EQ(top()->objectName(), QStringLiteral("sheetDialog"));
    EXPECT_EQ(top()->panel()->geometry(), QRect(174, 300, 420, 200));
    top()->dismiss();
    settle();
}

// The header shows only what was asked for; its buttons close first, then call back.
TEST_F(SheetTest, CustomSheetHeader)
{
    CustomSheetOptions o;
    o.title = QStringLiteral("提醒");
    BottomSheetUtil::showCustomBottomSheet(window, new QLabel("x"), o);
    EXPECT_NE(find<QLabel>("sheetTitle"), nullptr);
    EXPECT_EQ(find<TextButton>("sheetNegative"), nullptr);
    EXPECT_EQ(find<TextButton>("sheetPositive"), nullptr);
    top()->dismiss();

    QStringList log;
    o.onPositive = [&] { log << QStringLiteral("positive") + (top() ? "(open)" : ""); };
    o.onNegative = [&] { log << QStringLiteral("negative") + (top() ? "(open)" : ""); };
    o.positiveText = QStringLiteral("保存");
    o.isDangerous = true;
    BottomSheetUtil::showCustomBottomSheet(window, new QLabel("x"), o);
    EXPECT_EQ(find<TextButton>("sheetPositive")->text(), QStringLiteral("保存"));
    click(find<TextButton>("sheetPositive"));
    BottomSheetUtil::showCustomBottomSheet(window, new QLabel("x"), o);
    click(find<TextButton>("sheetNegative"));
    BottomSheetUtil::showCustomBottomSheet(window, new QLabel("x"), o);
    pressEscape();
    EXPECT_EQ(log, (QStringList { "positive", "negative" }));
}

// The text list reports the chosen index after closing; 取消 reports nothing.
TEST_F(SheetTest, TextListSheet)
{
    QList<int> chosen;
    TextListSheetOptions o;
    o.title = QStringLiteral("排序");
    BottomSheetUtil::showTextListBottomSheet(
        window, { "一", "二", "三" }, [&chosen](int i) { chosen << i; }, o);
    EXPECT_EQ(find<QLabel>("sheetTitle")->text(), QStringLiteral("排序"));
    click(find<QWidget>("sheetItem1"));
    EXPECT_EQ(chosen, (QList<int> { 1 }));
    EXPECT_EQ(top(), nullptr);
    BottomSheetUtil::showListBottomSheet(
        window, { new QLabel("a"), new QLabel("b") }, [&chosen](int i) { chosen << i; });
    click(find<TextButton>("sheetCancel"));
    EXPECT_EQ(chosen, (QList<int> { 1 }));
    EXPECT_EQ(top(), nullptr);
}

// The date sheet rises from the bottom even on a wide window; a chosen date closes it first.
TEST_F(SheetTest, DateSheet)
{
    QList<QDate> chosen;
    BottomSheetUtil::showDateSelectDialog(window, false, QDate(2025, 3, 1), [&](const QDate &d) {
        chosen << d;
        EXPECT_EQ(top(), nullptr);
    });
    EXPECT_EQ(top()->objectName(), QStringLiteral("bottomSheet"));
    auto *calendar = find<DateRangePicker>("sheetCalendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->options().firstDayOfWeek, 7);
    EXPECT_FALSE(calendar->options().allowViewNavigation);
    EXPECT_EQ(calendar->controller()->displayDate().month(), 3);
    calendar->tapDate(QDate(2025, 3, 9));
    settle();
    EXPECT_EQ(chosen, (QList<QDate> { QDate(2025, 3, 9) }));
}

// The date sheet's days are the calendar's cells, each with its lunar line, no taller than they
// are wide; the sheet is as tall as its month (not stretched to the window's height) and stays
// inside the window below the caption buttons with its header in view, on wide, narrow and low
// windows alike (the smallest window included).
TEST_F(SheetTest, DateSheetShowsLunarDaysAndFits)
{
    for (const QSize size : { QSize(1280, 800), QSize(400, 800), QSize(700, 1100), QSize(1280, 640),
             QSize(800, 600), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width() * 10000 + size.height());
        openWindow(size.width(), size.height());
        BottomSheetUtil::showDateSelectDialog(window, false, QDate(2025, 3, 1), [](const QDate &) {});
        settle();
        auto *calendar = find<DateRangePicker>("sheetCalendar");
        ASSERT_NE(calendar, nullptr);
        const QList<CalendarCellWidget *> cells = calendar->findChildren<CalendarCellWidget *>();
        ASSERT_GE(cells.size(), 28);
        EXPECT_EQ(calendar->findChildren<DatePickerCell *>().size(), cells.size());
        for (const CalendarCellWidget *cell : cells) {
            if (cell->isVisible() && cell->dayCell().day > 0) {
                EXPECT_FALSE(cell->dayCell().label.text.isEmpty()) << cell->dayCell().day;
                EXPECT_LE(cell->height(), std::min(cell->width() + 1, 56)) << "a stretched row";
            }
        }
        QWidget *panel = top()->panel();
        // Once it has risen, its bottom edge lies on the window's.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return panel->geometry().bottom() == window->height() - 1; }, 10000));
        const QRect sheet(panel->mapTo(window, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(window->rect().contains(sheet)) << sheet.top() << " " << sheet.bottom();
        EXPECT_GE(sheet.top(), RealWindowButtons::kSize.height()) << "the sheet covers the caption buttons";
        EXPECT_LE(sheet.height(), 440) << "the month is stretched to the window";
        EXPECT_EQ(sheet.width(), size.width() < 768 ? size.width() : 420);
        const QRect shown(calendar->mapTo(window, QPoint(0, 0)), calendar->size());
        EXPECT_TRUE(sheet.contains(shown)) << shown.bottom();
        EXPECT_NEAR(shown.center().x(), sheet.center().x(), 1);
        pressEscape();
    }
}

// In both of its forms a sheet whose guard says no stays open against Escape and a press outside;
// once the guard agrees it closes and reports no value.
TEST_F(SheetTest, GuardVetoesDismiss)
{
    for (const int width : { 700, 1280 }) {
        openWindow(width, 800);
        QList<QVariant> closed;
        ModalLayer *layer = BottomSheetUtil::showResponsiveBottomDialog(
            window, new QLabel(QStringLiteral("x")), 0, [&closed](const QVariant &v) { closed << v; });
        bool allow = false;
        int asked = 0;
        layer->setCloseGuard([&] {
            ++asked;
            return allow;
        });
        pressEscape();
        EXPECT_EQ(top(), layer) << width;
        pressOutside();
        EXPECT_EQ(top(), layer) << width;
        EXPECT_EQ(asked, 2) << width;
        EXPECT_TRUE(closed.isEmpty()) << width;
        allow = true;
        pressOutside();
        EXPECT_EQ(top(), nullptr) << width;
        ASSERT_EQ(closed.size(), 1) << width;
        EXPECT_FALSE(closed[0].isValid()) << width;
    }
}

// The "取消" rows of the list sheet and the list dialog are written in a tone of the dividers'
// colour (its hue, the tone nearest the line's that reads at 3:1 on their surface, not the darker
// variant text), in every theme, light and dark; the painted text is in that ink.
TEST_F(SheetTest, CancelRowsRead)
{
    const auto contrast = [](const QColor &a, const QColor &b) { return PaintColors::contrast(a.rgba(), b.rgba()); };
    const auto hueApart = [](const Hct &a, const Hct &b) {
        const double d = std::fmod(std::abs(a.hue() - b.hue()), 360.0);
        return std::min(d, 360.0 - d);
    };
    struct ThemeBack
    {
        ~ThemeBack() { ToolkitTheme::setDataForTests(std::nullopt); }
    } themeBack;
    for (int theme = 0; theme < int(ThemeEntity::all().size()); ++theme) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message() << theme << (dark ? " dark" : " light"));
            ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
            const ColorScheme &scheme = ToolkitTheme::scheme();
            const QColor surface = ToolkitTheme::color(scheme.surface);
            const QColor ink = Divider::textInk();
            const Hct line = Hct::fromArgb(scheme.outlineVariant);
            const Hct inkHct = Hct::fromArgb(ink.rgba());
            const Hct variantText = Hct::fromArgb(scheme.onSurfaceVariant);
            EXPECT_GE(contrast(ink, surface), 3.0);
            if (line.chroma() >= 4) {
                EXPECT_LT(hueApart(inkHct, line), 10.0) << inkHct.hue() << " against " << line.hue();
            }
            EXPECT_LT(std::abs(inkHct.tone() - line.tone()), std::abs(variantText.tone() - line.tone()) - 5)
                << "ink tone " << inkHct.tone() << ", line " << line.tone() << ", variant text "
                << variantText.tone();
            if (theme % 7 != 0) {
                continue;
            }
            for (const char *row : { "sheetCancel", "listCancel" }) {
                if (QByteArray(row) == "sheetCancel") {
                    BottomSheetUtil::showTextListBottomSheet(window, { QStringLiteral("一") }, {});
                } else {
                    DialogUtil::showListDialog(window, { QStringLiteral("一") }, {}, QStringLiteral("列表"));
                }
                settle();
                QWidget *cancel = find<QWidget>(row);
                ASSERT_NE(cancel, nullptr) << row;
                // The row drawn on the sheet's surface; the strokes' fully covered pixels are the
                // ink itself, the pixel furthest from the surface.
                QImage shot(cancel->size(), QImage::Format_ARGB32_Premultiplied);
                shot.fill(surface);
                cancel->render(&shot, {}, {}, QWidget::DrawChildren);
                QColor painted = surface;
                for (int y = 0; y < shot.height(); ++y) {
                    for (int x = 0; x < shot.width(); ++x) {
                        if (contrast(shot.pixelColor(x, y), surface) > contrast(painted, surface)) {
                            painted = shot.pixelColor(x, y);
                        }
                    }
                }
                const int apart = std::max({ std::abs(painted.red() - ink.red()),
                    std::abs(painted.green() - ink.green()), std::abs(painted.blue() - ink.blue()) });
                EXPECT_LE(apart, 4) << row << ": painted " << qPrintable(painted.name()) << ", ink "
                                    << qPrintable(ink.name());
                top()->dismiss();
                settle();
            }
        }
    }
}
