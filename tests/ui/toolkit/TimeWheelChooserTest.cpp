// The reminder wheels: start values, labels, reported minutes and the mouse-wheel step limit on
// the injected clock.
#include "ToolkitTestSupport.h"

#include "ui/toolkit/LoopingWheel.h"
#include "ui/toolkit/TimeWheelChooser.h"

#include <QPointingDevice>
#include <QWheelEvent>

using namespace tarnwick;

namespace {

class TimeWheelChooserTest : public test::ToolkitFixture
{
protected:
    void TearDown() override
    {
        delete chooser;
        ToolkitFixture::TearDown();
    }
    TimeWheelChooser *open(int start, TodoNoticeType reading)
    {
        chooser = new TimeWheelChooser(
            start, reading, [this](int m) { reported.append(m); }, window);
        chooser->resize(420, 120);
        chooser->show();
        settle();
        return chooser;
    }
    // A scroll of the mouse wheel (or of a touchpad) over a wheel, without turning it.
    void scrollOver(
        TimeWheelChooser::Wheel which, QInputDevice::DeviceType type = QInputDevice::DeviceType::Mouse)
    {
        static QPointingDevice touchpad(QStringLiteral("touchpad"), 4711, QInputDevice::DeviceType::TouchPad,
            QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
        const QPointingDevice *device
            = type == QInputDevice::DeviceType::Mouse ? QPointingDevice::primaryPointingDevice() : &touchpad;
        LoopingWheel *wheel = chooser->wheel(which);
        QWheelEvent event(QPointF(10, 10), wheel->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, device);
        QApplication::sendEvent(wheel, &event);
    }

    TimeWheelChooser *chooser = nullptr;
    QList<int> reported;
};

} // namespace

// Start values set the wheels without reporting; a turned wheel reports the total, and the
// minute wheel past 59 reads 0 without carrying into the hours.
TEST_F(TimeWheelChooserTest, StartValuesAndReports)
{
    open(15, TodoNoticeType::dateTime);
    EXPECT_EQ(chooser->positions(), (TimeWheelRule::Positions { 0, 0, 15 }));
    EXPECT_TRUE(reported.isEmpty());
    delete chooser;

    open(1530 + 29, TodoNoticeType::date);
    EXPECT_EQ(chooser->positions(), (TimeWheelRule::Positions { 1, 1, 59 }));
    chooser->onWheelReported(TimeWheelChooser::minute, 60);
    EXPECT_EQ(reported, QList<int> { 1440 + 60 });
    chooser->onWheelReported(TimeWheelChooser::day, 0);
    EXPECT_EQ(reported.last(), 60);
    EXPECT_EQ(chooser->wheel(TimeWheelChooser::day)->itemCount(), 100);
}

// A reminder 150 days ahead is shown and reported as 150 days, not 50.
TEST_F(TimeWheelChooserTest, RemindersOfAHundredDaysOrMoreKeepTheirDays)
{
    const int start = 150 * 1440 + 9 * 60;
    open(start, TodoNoticeType::date);
    EXPECT_EQ(chooser->wheel(TimeWheelChooser::day)->itemCount(), 151);
    EXPECT_EQ(chooser->minutes(), start);
    chooser->onWheelReported(TimeWheelChooser::minute, 1);
    EXPECT_EQ(reported, QList<int> { start + 1 });
}

// Within 150 ms of a mouse-wheel scroll over a wheel a jump is cut to one step and the wheel is
// turned back to it; later reports, touchpad scrolls and other wheels are not limited.
TEST_F(TimeWheelChooserTest, MouseWheelStepLimit)
{
    open(5 * 60, TodoNoticeType::dateTime);
    ASSERT_EQ(chooser->positions().hour, 5);

    scrollOver(TimeWheelChooser::hour);
    clock->advance(100);
    chooser->onWheelReported(TimeWheelChooser::hour, 8);
    EXPECT_EQ(chooser->positions().hour, 6);
    EXPECT_EQ(chooser->wheel(TimeWheelChooser::hour)->targetIndex(), 6);
    chooser->onWheelReported(TimeWheelChooser::hour, 5);
    EXPECT_EQ(chooser->positions().hour, 5) << "one step is taken as reported";

    clock->advance(50);
    chooser->onWheelReported(TimeWheelChooser::hour, 8);
    EXPECT_EQ(chooser->positions().hour, 8) << "150 ms after the scroll";

    scrollOver(TimeWheelChooser::day);
    chooser->onWheelReported(TimeWheelChooser::minute, 20);
    EXPECT_EQ(chooser->positions().minute, 20) << "each wheel has its own scroll time";

    scrollOver(TimeWheelChooser::minute, QInputDevice::DeviceType::TouchPad);
    chooser->onWheelReported(TimeWheelChooser::minute, 40);
    EXPECT_EQ(chooser->positions().minute, 40) << "touchpad scrolls are not limited";
    EXPECT_EQ(reported.last(), 8 * 60 + 40);
}
