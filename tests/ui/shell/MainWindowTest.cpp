#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tarnwick;

// The caption buttons are visible over the content even when the content is set after the
// window is on screen; a press on plain content ends editing, a press in the field keeps it.
TEST(MainWindowTest, CaptionButtonsAndFocusRelease)
{
    MainWindow window;
    window.resize(900, 600);
    window.show();
    auto *navigator = new Navigator(std::vector<RouteDef>{});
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
