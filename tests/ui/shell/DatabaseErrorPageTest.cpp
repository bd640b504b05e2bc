#include "../../core/shell/ShellTestSupport.h"

#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/db/DBHelper.h"
#include "ui/shell/DatabaseErrorPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class DatabaseErrorPageTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dbPath);
    }
    void TearDown() override
    {
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ShellFixture::TearDown();
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The page as the window shows it at start-up, with what its callbacks were asked.
    DatabaseErrorPage *showPage()
    {
        const std::optional<DbOpenFailure> failure = drive(DBHelper::tryOpen());
        EXPECT_TRUE(failure.has_value());
        auto *page = new DatabaseErrorPage(
            failure.value_or(DbOpenFailure {}), [this] { ++ready; }, [this] { ++quit; });
        window.setContent(page, &manager);
        window.resize(900, 640);
        window.show();
        QApplication::processEvents();
        return page;
    }
    QString visibleText(QWidget *page) const
    {
        QStringList texts;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (label->isVisible()) {
                texts << label->text();
            }
        }
        return texts.join(u'\n');
    }

    QString dbPath = dir.filePath(QStringLiteral("data/tarnwick.db"));
    MainWindow window;
    FakeWindowManager manager;
    int ready = 0;
    int quit = 0;
};
} // namespace

// A damaged file: the page says so in Chinese with the file's place; quitting leaves the file
// as it was; keeping it aside moves it, unchanged, under a time-stamped name and starts an
// empty database, after which the window goes on to its content.
TEST_F(DatabaseErrorPageTest, DamagedFileIsKeptAsideOrLeftAlone)
{
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    const QByteArray damaged = QByteArray("这不是数据库").repeated(300);
    write(dbPath, damaged);
    DatabaseErrorPage *page = showPage();
    EXPECT_EQ(page->failure().problem, DbProblem::damaged);
    EXPECT_TRUE(visibleText(page).contains(QStringLiteral("数据文件已损坏")));
    EXPECT_TRUE(visibleText(page).contains(QStringLiteral("文件位置：") + dbPath));
    EXPECT_EQ(page->actionButton()->text(), QStringLiteral("保留原文件，使用空数据库"));

    page->quitButton()->click();
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(bytesOf(dbPath), damaged);

    page->actionButton()->click();
    ASSERT_TRUE(processEventsUntil([this] { return ready == 1; }));
    const QStringList kept = QDir(dir.filePath(QStringLiteral("data")))
                                 .entryList({ QStringLiteral("tarnwick.db.damaged-20250309-090000") });
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("data/")) + kept.first()), damaged);
    EXPECT_FALSE(drive(DBHelper::tryOpen()).has_value());

    // The navigator takes the page's place.
    auto *navigator = new Navigator(std::vector<RouteDef> {});
    window.setContent(navigator, &manager);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.content(), navigator);
    EXPECT_EQ(window.findChildren<DatabaseErrorPage *>().size(), 0);
}

// A data folder that cannot be written: the page names the folder and offers to try again;
// once the folder is usable the retry opens the database.
TEST_F(DatabaseErrorPageTest, UnwritableFolderCanBeRetried)
{
    write(dir.filePath(QStringLiteral("data")), "a file where the folder should be");
    DatabaseErrorPage *page = showPage();
    EXPECT_EQ(page->failure().problem, DbProblem::folderUnwritable);
    EXPECT_TRUE(visibleText(page).contains(QStringLiteral("无法写入数据文件夹")));
    EXPECT_TRUE(
        visibleText(page).contains(QStringLiteral("文件夹位置：") + dir.filePath(QStringLiteral("data"))));
    ASSERT_EQ(page->actionButton()->text(), QStringLiteral("重试"));

    page->actionButton()->click();
    ASSERT_TRUE(processEventsUntil([page] { return page->actionButton()->isEnabled(); }));
    EXPECT_EQ(ready, 0);
    EXPECT_TRUE(visibleText(page).contains(QStringLiteral("仍然无法打开数据文件")));

    QFile::remove(dir.filePath(QStringLiteral("data")));
    page->actionButton()->click();
    ASSERT_TRUE(processEventsUntil([this] { return ready == 1; }));
}

// Damage found while the application runs: the same page takes the workspace's place, with the
// dialogs that were open closed so none covers it; keeping the file aside moves it unchanged and
// asks for a fresh start instead of opening an empty database under the running views.
TEST_F(DatabaseErrorPageTest, DamageFoundWhileRunningStartsAfresh)
{
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    const QByteArray damaged = QByteArray("损坏的表").repeated(300);
    write(dbPath, damaged);
    window.setContent(new Navigator(std::vector<RouteDef> {}), &manager);
    window.resize(900, 640);
    window.show();
    DialogUtil::showSimpleDialog(&window, QStringLiteral("一个打开着的对话框"), QStringLiteral("提示"));
    ASSERT_EQ(ModalHost::of(&window)->layers().size(), 1);

    const DbOpenFailure failure { DbProblem::damaged, dbPath,
        QStringLiteral("database disk image is malformed") };
    DatabaseErrorPage *page = DatabaseErrorPage::showInstead(&window, &manager,
        new DatabaseErrorPage(
            failure, [this] { ++ready; }, [this] { ++quit; }, DatabaseErrorPage::Moment::whileRunning));
    QApplication::processEvents();
    EXPECT_EQ(window.content(), page);
    EXPECT_TRUE(processEventsUntil([this] { return ModalHost::of(&window)->layers().isEmpty(); }));
    EXPECT_TRUE(visibleText(page).contains(QStringLiteral("数据文件已损坏")));
    EXPECT_TRUE(visibleText(page).contains(QStringLiteral("之后不会再往里写任何东西")));
    EXPECT_TRUE(visibleText(page).contains(QStringLiteral("文件位置：") + dbPath));
    EXPECT_EQ(page->actionButton()->text(), QStringLiteral("保留原文件并重新启动"));

    page->actionButton()->click();
    ASSERT_TRUE(processEventsUntil([this] { return ready == 1; }));
    EXPECT_EQ(bytesOf(dbPath + QStringLiteral(".damaged-20250309-090000")), damaged);
    EXPECT_FALSE(QFile::exists(dbPath));
    EXPECT_EQ(quit, 0);
}
