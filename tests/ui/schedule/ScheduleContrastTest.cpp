#include "../../core/shell/ShellTestSupport.h"

#include "common/PixelContrast.h"
#include "core/base/SpUtil.h"
#include "core/shell/ThemeInfo.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QImage>
#include <QPainter>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

using ScheduleContrastTest = ShellFixture;

MyEvent eventOf(bool finished, const QColor &color)
{
    auto item = std::make_shared<TodoWithCategory>();
    item->todo.todoIndexId = QStringLiteral("e1");
    item->todo.title = QStringLiteral("周会纪要");
    item->todo.complete = finished ? 1 : 0;
    MyEvent e;
    e.startTime = toLocalMinutes(QDate(2025, 3, 10), 9 * 60);
    e.endTime = e.startTime + 60;
    e.color = color;
    e.todoWithCategory = item;
    return e;
}

QImage surfacePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToolkitTheme::color(ToolkitTheme::scheme().surface));
    return image;
}

} // namespace

// The calendar's events and day cells read on what they are painted on, for a dark and a pale
// seed in light and dark: an event tile's title on the tile (4.5:1 open, 3:1 finished, which keeps
// its faded look) and a month cell's day and lunar line. Finished events read at about 2.2:1 in
// dark mode at 30 % of their ink.
TEST_F(ScheduleContrastTest, EventsAndCellsReadForEveryState)
{
    ScheduleSetting setting;
    setting.showImportantColor = false;
    setting.showLunar = true;
    for (int theme : { 7, 3 }) {
        const Argb seed = ThemeEntity::all()[static_cast<size_t>(theme)].color;
        QCoro::waitFor(SpUtil::putString(ThemeInfoNotifier::kColorKey, toHexString(seed)));
        for (bool dark : { false, true }) {
            ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
            const QColor surface = ToolkitTheme::color(ToolkitTheme::scheme().surface);
            for (bool finished : { false, true }) {
                SCOPED_TRACE(testing::Message() << ThemeEntity::all()[static_cast<size_t>(theme)].name.toStdString()
                                                << (dark ? " dark" : " light") << (finished ? " finished" : " open"));
                const MyEvent e = eventOf(finished, QColor::fromRgba(seed));

                QImage tile = surfacePicture(160, 24);
                {
                    QPainter p(&tile);
                    ScheduleTilePainter::paintTile(p, QRectF(0, 0, 160, 24), e, ScheduleTilePainter::compactSize(),
                        MyCalendarView::month, true, setting);
                }
                const QColor fill = tile.pixelColor(80, 1);
                EXPECT_GE(glyphContrast(tile, tile.rect().adjusted(4, 2, -4, -2), fill), finished ? 3.0 : 4.5)
                    << "tile";
            }
            for (const QDate &date : { QDate(2025, 3, 12), QDate(2025, 4, 2) }) {
                SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
                QImage cell = surfacePicture(100, 80);
                {
                    QPainter p(&cell);
                    ScheduleTilePainter::paintMonthCellHead(
                        p, QRectF(0, 0, 100, 80), date, QDate(2025, 3, 1), QDate(2025, 3, 20), false, setting);
                }
                // A day of the shown month reads as text; one of the next month stays faded, at 3:1.
                const double needed = date.month() == 3 ? 4.5 : 3.0;
                EXPECT_GE(glyphContrast(cell, QRect(0, 0, 100, 22), surface), needed) << "day number";
                EXPECT_GE(glyphContrast(cell, QRect(0, 22, 100, 16), surface), 3.0) << "lunar line";
            }
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
}

// The repeat mark of an event tile stands 8 pixels from the tile's left edge in both size sets,
// whether the importance bar is drawn or not.
TEST_F(ScheduleContrastTest, RepeatMarkStandsEightPixelsFromTheLeft)
{
    MyEvent e = eventOf(false, QColor(0x4C, 0x7B, 0xF3));
    auto item = std::make_shared<TodoWithCategory>(*e.todoWithCategory);
    item->todo.title.clear();
    item->todo.repeatMode = 1;
    item->todo.importantLevel = 2;
    e.todoWithCategory = item;
    for (const auto &size : { ScheduleTilePainter::compactSize(), ScheduleTilePainter::listSize() }) {
        QList<int> firstInk;
        for (bool bar : { false, true }) {
            SCOPED_TRACE(testing::Message() << "icon " << size.repeatIcon << (bar ? " with bar" : " without bar"));
            ScheduleSetting setting;
            setting.showImportantColor = bar;
            QImage tile = surfacePicture(200, 28);
            {
                QPainter p(&tile);
                ScheduleTilePainter::paintTile(
                    p, QRectF(0, 0, 200, 28), e, size, MyCalendarView::month, true, setting);
            }
            // The first column right of the bar that is not the tile's fill, across the middle rows.
            const QColor fill = tile.pixelColor(150, 2);
            int x = bar ? static_cast<int>(size.bar) + 1 : 1;
            const auto inked = [&](int column) {
                for (int y = 10; y < 18; ++y) {
                    if (tile.pixelColor(column, y) != fill) {
                        return true;
                    }
                }
                return false;
            };
            while (x < 60 && !inked(x)) {
                ++x;
            }
            firstInk << x;
            EXPECT_GE(x, 8);
            EXPECT_LT(x, 8 + size.repeatIcon / 2);
        }
        EXPECT_EQ(firstInk.first(), firstInk.last());
    }
}
