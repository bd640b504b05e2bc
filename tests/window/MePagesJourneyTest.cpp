#include "RealWindow.h"

#include "common/Drive.h"
#include "core/base/ProviderContainer.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/shell/ThemeInfo.h"
#include "ui/me/MePage.h"
#include "ui/me/ThemePage.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/TapRow.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Clicks the shown widget named `name` and waits until it has gone (its page was passed).
void passWith(MainWindow *window, const QString &name)
{
    QWidget *control = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (control = findShown<QWidget>(window, name)) != nullptr; }))
        << name.toStdString() << " never showed";
    QPointer<QWidget> pressed(control);
    click(control);
    ASSERT_TRUE(waitUntil([&] { return !pressed || !pressed->isVisible(); })) << name.toStdString();
}

// Clicks the shown card named `name` (a mark, the page stays).
void mark(MainWindow *window, const QString &name)
{
    QWidget *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = findShown<QWidget>(window, name)) != nullptr; }))
        << name.toStdString() << " never showed";
    click(card);
}

TapRow *shownRow(QWidget *root, const QString &label)
{
    for (TapRow *row : root->findChildren<TapRow *>()) {
        if (row->isVisible() && row->accessibleName() == label) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

// A first start through the welcome pages by real clicks (a colour theme, one category, one
// task), then the theme page of the me page switches the whole window to the dark mode.
TEST(MePagesJourney, FirstStartThenDarkModeOnTheThemePage)
{
    MainWindow *window = startWindow({ .size = QSize(1280, 800) });
    ASSERT_NE(window, nullptr);
    for (int n = 1; n <= 3; ++n) {
        passWith(window, QStringLiteral("welcomeNext"));
    }
    passWith(window, QStringLiteral("welcomeThemeCard2"));
    EXPECT_EQ(globalProviderContainer().read(themeInfoProvider).value().themeEntityInt, 2);
    mark(window, QStringLiteral("categoryExample_work"));
    passWith(window, QStringLiteral("welcomeConfirm"));
    mark(window, QStringLiteral("todoExample_晨读"));
    passWith(window, QStringLiteral("welcomeConfirm"));
    IndexPage *index = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (index = findShown<IndexPage>(window)) != nullptr; }));

    // What was marked was created, once.
    CategoryQueryDTO categories { .userId = -1 };
    ASSERT_TRUE(
        waitUntil([&] { return drive(CategoryDao::instance().getCategoryList(categories)).size() == 1; }));
    EXPECT_EQ(
        drive(CategoryDao::instance().getCategoryList(categories)).first().title, QStringLiteral("工作"));
    CoreDataQueryDTO tasks { .userId = -1 };
    tasks.repeatModeList = { 1 };
    ASSERT_TRUE(
        waitUntil([&] { return drive(CoreDataDao::instance().queryCoreDataList(tasks)).size() == 1; }));

    // The me page from the side rail, then its theme row.
    QAbstractButton *avatar = findShown<QAbstractButton>(window, QStringLiteral("avatar"));
    ASSERT_NE(avatar, nullptr);
    click(avatar);
    MePage *me = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (me = findShown<MePage>(window)) != nullptr; }));
    TapRow *themeRow = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (themeRow = shownRow(me, QStringLiteral("主题"))) != nullptr; }));
    click(themeRow);
    ThemePage *themePage = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (themePage = findShown<ThemePage>(window)) != nullptr; }));
    EXPECT_FALSE(ThemeController::instance().current().dark());
    const QColor lightBackground = census(grabSteadyScreen(globalRect(window))).dominant;

    // "夜晚" is the third segment of the mode toggle.
    MyToggleSwitch *toggle = themePage->modeToggle();
    const QRect area = steadyGlobalRect(toggle);
    clickAt(QPoint(area.left() + area.width() * 5 / 6, area.center().y()));
    ASSERT_TRUE(waitUntil([] { return ThemeController::instance().current().dark(); }));
    EXPECT_EQ(toggle->current().toInt(), 2);
    EXPECT_NE(findShown<ThemePage>(window), nullptr) << "the page stays open";

    // Once the cross-fade's picture of the old look has gone, the screen shows the dark theme.
    ASSERT_TRUE(waitUntil([window] {
        const auto covers = window->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        return std::none_of(
            covers.begin(), covers.end(), [](QLabel *l) { return l->graphicsEffect() != nullptr; });
    })) << "the theme cross-fade did not end";
    ColourCensus dark;
    const bool turnedDark = waitUntil([&] {
        dark = census(grabSteadyScreen(globalRect(window)));
        return dark.dominant.lightness() < 80;
    });
    EXPECT_TRUE(turnedDark) << "the window is not dark; picture "
                            << keepPicture(dark.image, QStringLiteral("dark-mode")).toStdString();
    EXPECT_GT(lightBackground.lightness(), dark.dominant.lightness());
    EXPECT_TRUE(showsContentOn(dark, dark.dominant));
}
