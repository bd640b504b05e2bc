#include "../../core/shell/ShellTestSupport.h"

#include "core/shell/DesktopWindowStatePersistence.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/QtWindowManager.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
using WindowGeometryTest = tarnwick::test::ShellFixture;
} // namespace

// The caption buttons are visible over the content even when the content is set after the
// window is on screen; a press on plain content ends editing, a press in the field keeps it.
TEST(MainWindowTest, CaptionButtonsAndFocusRelease)
{
    MainWindow window;
    window.resize(900, 600);
    window.show();
    auto *navigator = new Navigator(std::vector<RouteDef> {});
    window.setContent(navigator, nullptr);
    auto *page = new QWidget(&window);
    auto *layout = new QVBoxLayout(page);
    auto *field = new QLineEdit(page);
    auto *label = new QLabel(QStringLiteral("说明"), page);
    layout->addWidget(field);
    layout->addWidget(label);
    page->setGeometry(0, 100, 900, 400);
    page->show();
    QApplication::processEvents();

    int visibleButtons = 0;
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (child->inherits("QToolButton") && child->isVisible()) {
            ++visibleButtons;
        }
    }
    EXPECT_EQ(visibleButtons, 3);

    field->setFocus();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
}

// The first window on a screen smaller than the default 1280 x 800 opens whole inside the
// screen's work area, caption buttons and all; with nothing stored the restore keeps it there.
TEST_F(WindowGeometryTest, FirstWindowFitsASmallScreen)
{
    MainWindow window;
    QtWindowManager manager(&window);
    window.setContent(new Navigator(std::vector<RouteDef> {}), &manager);
    DesktopWindowStatePersistence keeper(&manager, QSizeF(1280, 800), QSizeF(800, 600), 600);
    keeper.applyDefaultGeometry();
    keeper.restoreOnStartup();
    window.show();
    QApplication::processEvents();

    const QRect area = window.screen()->availableGeometry();
    ASSERT_TRUE(area.width() < 1280 || area.height() < 800) << "the test screen is not small";
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    auto *buttons = window.findChild<RealWindowButtons *>();
    ASSERT_NE(buttons, nullptr);
    const QList<QToolButton *> caption = buttons->findChildren<QToolButton *>();
    ASSERT_EQ(caption.size(), 3);
    for (QToolButton *b : caption) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(area.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
    }
}
