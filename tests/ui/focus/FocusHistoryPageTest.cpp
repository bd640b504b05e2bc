#include "../toolkit/ToolkitTestSupport.h"

#include "common/Drive.h"

#include "core/focus/FocusHistoryNotifier.h"
#include "core/shell/ThemeInfo.h"
#include "ui/focus/FocusHistoryPage.h"
#include "ui/focus/TomatoPage.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick::test {
namespace {

class FocusHistoryPageTest : public ToolkitFixture
{
protected:
    // The widest minimum among `root`'s descendants, named, for a failure message.
    static std::string widestChildren(const QWidget *root)
    {
        std::string out;
        for (const QWidget *w : root->findChildren<QWidget *>()) {
            const int min = std::max(w->minimumSizeHint().width(), w->minimumWidth());
            if (min > 360) {
                out += std::string(w->metaObject()->className()) + "/" + w->objectName().toStdString() + "="
                    + std::to_string(min) + " ";
            }
        }
        return out;
    }
};

} // namespace

// The history fits the side panel's narrowest width, signed out and signed in with records, so
// neither the panel nor the page pushed on a small window makes the window wider.
TEST_F(FocusHistoryPageTest, FitsTheNarrowestPanel)
{
    auto *page = new FocusHistoryPage(false, window);
    page->show();
    settle();
    EXPECT_LE(page->minimumSizeHint().width(), 360) << widestChildren(page);
    FocusHistoryState s = globalProviderContainer().read(focusHistoryProvider).value();
    s.isLoggedIn = true;
    s.records
        = { { FocusHistoryRecord { QStringLiteral("a"), 1, 1500, 0, 1500000, QStringLiteral("读书") } } };
    globalProviderContainer().read(focusHistoryProvider).set(s);
    settle();
    EXPECT_LE(page->minimumSizeHint().width(), 360) << widestChildren(page);
}

// Signed out in a narrow panel (the history beside the timer of an 800 px window), the sign-in
// title stays on one line rather than leaving its last character on a line of its own.
TEST_F(FocusHistoryPageTest, SignInTitleKeepsToOneLineInANarrowPanel)
{
    auto *page = new FocusHistoryPage(false, window);
    page->resize(300, 500);
    page->show();
    settle();
    const QString text = QStringLiteral("登录后查看专注历史");
    const QLabel *title = nullptr;
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisible()) {
            title = label;
        }
    }
    ASSERT_NE(title, nullptr);
    const int needs = title->fontMetrics().horizontalAdvance(text);
    EXPECT_GE(title->contentsRect().width(), needs)
        << "the title needs " << needs << " px, its label gives it " << title->contentsRect().width() << " px";
}

// The chosen day's title keeps its large style when the theme changes (the title bar's own
// style is smaller).
TEST_F(FocusHistoryPageTest, TitleKeepsItsStyleAcrossAThemeChange)
{
    ThemeController::instance().attach();
    auto *page = new FocusHistoryPage(true, window);
    page->show();
    settle();
    auto *title = page->findChild<QLabel *>(QStringLiteral("pageTitle"));
    ASSERT_NE(title, nullptr);
    const QFont large = ToolkitTheme::font(ToolkitTheme::data().titleLarge, 700);
    EXPECT_EQ(title->font().pixelSize(), large.pixelSize());
    drive(globalProviderContainer().read(themeInfoProvider).setThemeMode(2));
    settle();
    const bool dark = ThemeController::instance().current().dark();
    const int darkSize = title->font().pixelSize();
    // Back to light: the pages tested after this one expect it.
    drive(globalProviderContainer().read(themeInfoProvider).setThemeMode(1));
    settle();
    ASSERT_TRUE(dark);
    EXPECT_EQ(darkSize, large.pixelSize());
}

// The title's icon, shown on wide or landscape windows, follows the window as it is resized.
TEST_F(FocusHistoryPageTest, TitleIconFollowsTheWindowsShape)
{
    openWindow(700, 900);
    auto *page = new FocusHistoryPage(true, window);
    page->resize(360, 900);
    page->show();
    settle();
    auto *icon = page->findChild<QLabel *>(QStringLiteral("historyTitleIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isVisible());
    window->resize(1280, 800);
    page->resize(400, 800);
    settle();
    EXPECT_TRUE(icon->isVisible());
}

// A small portrait window has no history panel but a history button; a wide one the panel, which
// never keeps the window from being made narrow.
TEST_F(FocusHistoryPageTest, SmallWindowsOpenTheHistoryAsAPage)
{
    openWindow(700, 800);
    auto *page = new TomatoPage(window);
    page->resize(window->size());
    page->show();
    settle();
    EXPECT_FALSE(page->historyPanelShown());
    EXPECT_TRUE(page->historyButtonShown());
    EXPECT_EQ(window->width(), 700);
    openWindow(1280, 800);
    page = new TomatoPage(window);
    // As in the workspace: the page's minimum size is the window's.
    auto *fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page);
    settle();
    EXPECT_TRUE(page->historyPanelShown());
    EXPECT_FALSE(page->historyButtonShown());

    // Made narrow, the window really gets narrow and the panel gives way to the button.
    window->resize(700, 800);
    settle();
    EXPECT_EQ(window->width(), 700);
    EXPECT_FALSE(page->historyPanelShown());
    EXPECT_TRUE(page->historyButtonShown());
}

// A refused load shows the server's message, never the description kept for the log
// ("Exception: …"); a refusal without a message asks to try again.
TEST_F(FocusHistoryPageTest, RefusedLoadShowsTheServersMessage)
{
    auto *page = new FocusHistoryPage(false, window);
    page->show();
    settle();
    const struct
    {
        const char *description, *shown;
    } cases[] = { { "Exception: 服务繁忙", "加载失败：服务繁忙" }, { "Exception: ", "加载失败：请稍后重试" } };
    for (const auto &c : cases) {
        FocusHistoryState s = globalProviderContainer().read(focusHistoryProvider).value();
        s.isLoggedIn = true;
        s.errorMessage = QString::fromUtf8(c.description);
        globalProviderContainer().read(focusHistoryProvider).set(s);
        settle();
        EXPECT_EQ(page->errorText(), QString::fromUtf8(c.shown));
        auto *shown = page->findChild<QLabel *>(QStringLiteral("focusHistoryError"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), QString::fromUtf8(c.shown));
    }
}

} // namespace tarnwick::test
