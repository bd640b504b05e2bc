/*
 * Opens a task, lays the tag sheet over it, raises a warning and compares the card's rectangle on
 * screen with the window's. The steps hand over through waits, so the sheet gets a loaded item and
 * the measurement a card that is showing. The suite repeats this for four window sizes.
 */
#include "RealWindow.h"

#include "core/toolkit/ToastUtil.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/ToastCard.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class SheetCardJourney : public ::testing::TestWithParam<QSize>
{
};

} // namespace

// With a task open and its tag sheet over it, a warning with a long text lies inside the window,
// whole, at every size.
TEST_P(SheetCardJourney, AWarningOverTheTagSheetStaysInsideTheWindow)
{
    MainWindow *window = startWindow({ .returning = true, .size = GetParam() });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    // The page is looked up again on each poll and must hold its item too, because showTagSheet is
    // given the dereferenced item.
    ASSERT_TRUE(waitUntil([&] {
        detail = findShown<TaskDetailPage>(window);
        return detail && detail->item();
    })) << "the task's detail did not open";
    DetailSheets::showTagSheet(detail, *detail->item());
    ModalHost *host = ModalHost::of(window);
    ASSERT_TRUE(waitUntil([&] { return host->topLayer() != nullptr; })) << "the tag sheet did not open";

    const QString message = QStringLiteral("待办同步失败（连接被拒绝），本地修改已保留，下次同步会自动重试");
    ToastUtil::showWarning(message);
    ToastCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ToastCard *c : window->findChildren<ToastCard *>()) {
            // Matching the text as well as the visibility keeps some other toast from being
            // measured.
            if (c->isVisible() && c->message() == message) {
                card = c;
            }
        }
        return card != nullptr;
    }));
    const QRect shown = steadyGlobalRect(card);
    const QRect inside = globalRect(window);
    // QRect::contains accepts shared edges, so a card flush with the window's border still passes.
    EXPECT_TRUE(inside.contains(shown)) << "card " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height() << " in window " << inside.x() << "," << inside.y() << " "
                                        << inside.width() << "x" << inside.height();
    // A failed EXPECT does not end the test, so the sheet is dismissed whether or not the card
    // fitted.
    host->topLayer()->dismiss();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SheetCardJourney,
    ::testing::Values(QSize(1000, 750), QSize(800, 600), QSize(1280, 800), QSize(1920, 1080)), windowSizeName);
