#include "ShellTestSupport.h"

#include "core/shell/DesktopWindowStatePersistence.h"

#include <QCoreApplication>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class WindowStateTest : public ShellFixture
{
protected:
    void store(double x, double y, double w, double h)
    {
        QCoro::waitFor(SpUtil::saveData<double>(DesktopWindowStatePersistence::kX, x));
        QCoro::waitFor(SpUtil::saveData<double>(DesktopWindowStatePersistence::kY, y));
        QCoro::waitFor(SpUtil::saveData<double>(DesktopWindowStatePersistence::kW, w));
        QCoro::waitFor(SpUtil::saveData<double>(DesktopWindowStatePersistence::kH, h));
    }
    FakeWindowManager window;
    DesktopWindowStatePersistence keeper { &window, QSizeF(1280, 800), QSizeF(800, 600), 600 };
};
} // namespace

// Restoring puts the window on the display that shows most of it (displays left of or above
// the primary one included), inside the work area and at least at the minimum size; anything
// unusable gives the centred default window, cut to a work area smaller than it.
TEST_F(WindowStateTest, RestoreTable)
{
    struct Row
    {
        const char *name;
        std::optional<QRectF> stored; // x, y, w, h
        bool maximized;
        QList<DisplayInfo> displays;
        QRectF expected;
        bool expectMaximized;
    };
    const QList<DisplayInfo> one { { QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1040) } };
    const QRectF centred(320, 120, 1280, 800);
    const Row rows[] = {
        { "nothing stored", std::nullopt, false, one, centred, false },
        { "exact", QRectF(100, 100, 1000, 700), false, one, QRectF(100, 100, 1000, 700), false },
        { "raised to minimum", QRectF(100, 100, 600, 500), false, one, QRectF(100, 100, 800, 600), false },
        { "pulled back inside", QRectF(1800, 100, 1000, 700), false, one, QRectF(920, 100, 1000, 700),
            false },
        { "display gone", QRectF(3000, 100, 1000, 700), true, one, centred, true },
        { "negative left edge, display gone", QRectF(-1200, 100, 1000, 700), false, one, centred, false },
        { "display left of the primary", QRectF(-1200, 100, 1000, 700), false,
            { one[0], { QSizeF(1920, 1080), QPointF(-1920, 0), QSizeF(1920, 1080) } },
            QRectF(-1200, 100, 1000, 700), false },
        { "display above the primary", QRectF(100, -900, 1000, 700), true,
            { one[0], { QSizeF(1920, 1080), QPointF(0, -1080), QSizeF(1920, 1040) } },
            QRectF(100, -900, 1000, 700), true },
        { "pulled back onto the left display", QRectF(-2500, 100, 1000, 700), false,
            { one[0], { QSizeF(1920, 1080), QPointF(-1920, 0), QSizeF(1920, 1080) } },
            QRectF(-1920, 100, 1000, 700), false },
        { "work area too low", QRectF(10, 10, 900, 500), false,
            { { QSizeF(1024, 600), QPointF(0, 0), QSizeF(1024, 560) } }, QRectF(0, 0, 1024, 560), false },
        { "small screen, nothing stored", std::nullopt, false,
            { { QSizeF(900, 700), QPointF(0, 0), QSizeF(900, 700) } }, QRectF(0, 0, 900, 700), false },
        { "second display wins", QRectF(2000, 100, 1000, 700), false,
            { { QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1040) },
                { QSizeF(1920, 1080), QPointF(1920, 0), std::nullopt } },
            QRectF(2000, 100, 1000, 700), false },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        for (const QString &key : { DesktopWindowStatePersistence::kX, DesktopWindowStatePersistence::kY,
                 DesktopWindowStatePersistence::kW, DesktopWindowStatePersistence::kH,
                 DesktopWindowStatePersistence::kMaximized }) {
            QCoro::waitFor(SpUtil::remove(key));
        }
        if (r.stored) {
            store(r.stored->x(), r.stored->y(), r.stored->width(), r.stored->height());
        }
        QCoro::waitFor(SpUtil::saveData<bool>(DesktopWindowStatePersistence::kMaximized, r.maximized));
        window.reset();
        window.screens = r.displays;
        keeper.applyDefaultGeometry();
        keeper.restoreOnStartup();
        EXPECT_EQ(window.rect, r.expected);
        EXPECT_EQ(window.maximizedFlag, r.expectMaximized);
    }
}

// The first window and its minimum size fit the work area it opens in: a screen smaller than
// the default 1280 x 800 (or than the 800 x 600 minimum) gets a window that it shows whole.
TEST_F(WindowStateTest, DefaultWindowFitsTheWorkArea)
{
    struct Row
    {
        QRectF area;
        QRectF window;
        QSizeF minimum;
    };
    const Row rows[] = {
        { QRectF(0, 0, 1920, 1040), QRectF(320, 120, 1280, 800), QSizeF(800, 600) },
        { QRectF(0, 0, 900, 700), QRectF(0, 0, 900, 700), QSizeF(800, 600) },
        { QRectF(0, 32, 900, 668), QRectF(0, 32, 900, 668), QSizeF(800, 600) },
        { QRectF(-1024, 0, 1024, 560), QRectF(-1024, 0, 1024, 560), QSizeF(800, 560) },
        { QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480), QSizeF(640, 480) },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.area.width());
        window.reset();
        window.screens = { { r.area.size(), r.area.topLeft(), r.area.size() } };
        keeper.applyDefaultGeometry();
        EXPECT_EQ(window.rect, r.window);
        EXPECT_EQ(window.minimum, r.minimum);
    }
}

// Only the maximised flag stored: centred default window, then maximised; a failing display
// query counts as no display.
TEST_F(WindowStateTest, FlagOnlyAndDisplayFailure)
{
    QCoro::waitFor(SpUtil::saveData<bool>(DesktopWindowStatePersistence::kMaximized, true));
    keeper.restoreOnStartup();
    EXPECT_EQ(window.rect.size(), QSizeF(1280, 800));
    EXPECT_TRUE(window.maximizedFlag);

    store(100, 100, 1000, 700);
    window.reset();
    window.throwOnDisplays = true;
    keeper.restoreOnStartup();
    EXPECT_EQ(window.rect, QRectF(320, 120, 1280, 800));
    EXPECT_TRUE(logged(QStringLiteral("获取显示器信息失败: ")));
}

// Moves restart the 600 ms wait; maximising stores only the flag; leaving it stores the flag
// and the bounds; a close stores the bounds at once unless maximised.
TEST_F(WindowStateTest, SavesFollowWindowEvents)
{
    keeper.startListening();
    window.rect = QRectF(10, 20, 900, 700);
    window.emitMoved();
    clock->advance(300);
    window.emitMoved();
    clock->advance(300);
    window.emitResized();
    clock->advance(599);
    EXPECT_FALSE(SpUtil::contains(DesktopWindowStatePersistence::kX).value());
    clock->advance(1);
    EXPECT_EQ(SpUtil::getData<double>(DesktopWindowStatePersistence::kW, -1), 900);

    window.maximizedFlag = true;
    window.rect = QRectF(0, 0, 1920, 1040);
    window.emitMaximized();
    EXPECT_TRUE(SpUtil::getBool(DesktopWindowStatePersistence::kMaximized, false));
    window.emitCloseRequested();
    EXPECT_EQ(SpUtil::getData<double>(DesktopWindowStatePersistence::kW, -1), 900);

    window.maximizedFlag = false;
    window.rect = QRectF(30, 40, 1000, 750);
    window.emitUnmaximized();
    EXPECT_FALSE(SpUtil::getBool(DesktopWindowStatePersistence::kMaximized, true));
    QCoreApplication::processEvents();
    EXPECT_EQ(SpUtil::getData<double>(DesktopWindowStatePersistence::kX, -1), 30);

    window.rect = QRectF(50, 60, 1100, 760);
    window.emitCloseRequested();
    EXPECT_EQ(SpUtil::getData<double>(DesktopWindowStatePersistence::kH, -1), 760);
    // The close wrote through to the file: a restart reads it back.
    restart();
    EXPECT_EQ(SpUtil::getData<double>(DesktopWindowStatePersistence::kX, -1), 50);
}

// A move whose delayed save is still waiting is written when the application quits.
TEST_F(WindowStateTest, PendingSaveIsFlushedAtQuit)
{
    keeper.startListening();
    window.rect = QRectF(70, 80, 900, 700);
    window.emitMoved();
    keeper.flushPendingSave();
    restart();
    EXPECT_EQ(SpUtil::getData<double>(DesktopWindowStatePersistence::kY, -1), 80);
}
