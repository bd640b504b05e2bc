#include "ui/shell/ThemeCrossFade.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace tarnwick;

// A theme change lays a picture of the old look over each visible window, lets clicks through,
// fades it out linearly over 200 ms and then removes it; hidden windows get none.
TEST(ThemeCrossFadeTest, CoversVisibleWindowsAndRemovesTheCoverWhenDone)
{
    QWidget shown, hidden;
    shown.resize(300, 200);
    shown.show();
    hidden.resize(300, 200);
    ThemeCrossFade::coverVisibleWindows();

    auto covers = shown.findChildren<QLabel *>();
    ASSERT_EQ(covers.size(), 1);
    EXPECT_TRUE(hidden.findChildren<QLabel *>().isEmpty());
    QLabel *cover = covers.first();
    EXPECT_TRUE(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(cover->geometry(), shown.rect());
    auto *fade = cover->findChild<QVariantAnimation *>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::Linear);

    fade->setCurrentTime(100);
    EXPECT_NEAR(qobject_cast<QGraphicsOpacityEffect *>(cover->graphicsEffect())->opacity(), 0.5, 1e-6);
    fade->setCurrentTime(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.findChildren<QLabel *>().isEmpty());
}
