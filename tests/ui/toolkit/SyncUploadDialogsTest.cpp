#include "ToolkitTestSupport.h"

#include "common/Drive.h"
#include "ui/sync/SyncUploadDialogs.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using SyncUploadDialogsTest = ToolkitFixture;

const SyncDialogRequest kRetryQuestion { QStringLiteral("待办同步失败"), QStringLiteral("没有修改权限"),
    QStringLiteral("选择「重试」将在下次同步时重新尝试；选择「放弃」将丢弃本次未同步的修改。"),
    QStringLiteral("重试"), QStringLiteral("放弃") };
} // namespace

// An upload question is a dialog on the window's modal host, answered when it closes: each button
// is its own choice, while Escape, a click beside the dialog and a window that goes away are no
// choice at all (the upload keeps the change); without a window there is no answer and the upload
// takes its default.
TEST_F(SyncUploadDialogsTest, AnswersWhenTheDialogCloses)
{
    const struct
    {
        const char *how;
        SyncDialogAnswer answer;
    } rows[] = { { "ok", SyncDialogAnswer::Confirmed }, { "cancel", SyncDialogAnswer::Cancelled },
        { "escape", SyncDialogAnswer::Closed }, { "outside", SyncDialogAnswer::Closed } };
    for (const auto &row : rows) {
        QCoro::Task<std::optional<SyncDialogAnswer>> asked = SyncUploadDialogs::ask(window, kRetryQuestion);
        ASSERT_NE(top(), nullptr) << row.how;
        closeBy(QString::fromLatin1(row.how));
        EXPECT_EQ(top(), nullptr) << row.how << ": the dialog stays dismissible";
        EXPECT_EQ(drive(std::move(asked)), std::optional(row.answer)) << row.how;
    }

    QCoro::Task<std::optional<SyncDialogAnswer>> orphaned = SyncUploadDialogs::ask(window, kRetryQuestion);
    delete window;
    window = nullptr;
    EXPECT_EQ(drive(std::move(orphaned)), std::optional(SyncDialogAnswer::Closed));
    openWindow(400, 300);

    EXPECT_EQ(drive(SyncUploadDialogs::ask(nullptr, kRetryQuestion)), std::nullopt);
}

// The confirm button's yes arrives once even when the closed dialog is deleted before the answer
// has reached the waiting upload run: the deletion's "closed" must not queue a second resume.
TEST_F(SyncUploadDialogsTest, AnswersOnceWhenTheClosedDialogIsDeletedFirst)
{
    QCoro::Task<std::optional<SyncDialogAnswer>> asked = SyncUploadDialogs::ask(window, kRetryQuestion);
    ASSERT_NE(top(), nullptr);
    QTest::mouseClick(top()->findChild<QWidget *>(QStringLiteral("dialogOk")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(drive(std::move(asked)), std::optional(SyncDialogAnswer::Confirmed));
    settle();
}

// Installed for a window, the upload asks only while that window is shown: hidden in the tray it
// cannot be answered, and the upload leaves its question for a later run.
TEST_F(SyncUploadDialogsTest, AHiddenWindowIsAwayForTheUpload)
{
    SyncUploadDialogs::install(window);
    EXPECT_FALSE(SyncUploadUi::isUserAway());
    window->hide();
    EXPECT_TRUE(SyncUploadUi::isUserAway());
    window->show();
    EXPECT_FALSE(SyncUploadUi::isUserAway());
    SyncUploadUi::setAsker({});
    EXPECT_FALSE(SyncUploadUi::isUserAway());
}
