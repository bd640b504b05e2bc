#include "../../core/shell/ShellTestSupport.h"

#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/tasks/UndoState.h"
#include "ui/shell/IndexPage.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTest>
#include <QToolButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class UndoButtonTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
    }
    void TearDown() override
    {
        // The page starts creating the database; let that finish before the database is let go,
        // or its worker may still be writing when the process exits.
        QCoro::waitFor(DBHelper::getDB());
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ShellFixture::TearDown();
    }
};

} // namespace

// The undo button grows in when a completion is recorded and shrinks away at once when pressed,
// each in a 200 ms scale animation, and stays round on the way.
TEST_F(UndoButtonTest, ScalesInAndOut)
{
    QWidget window;
    window.resize(1200, 800);
    auto *index = new IndexPage(&window);
    index->resize(window.size());
    window.show();
    QApplication::processEvents();
    QToolButton *button = index->undoButton();
    EXPECT_FALSE(button->isVisible());

    UndoNotifier &undo = globalProviderContainer().read(undoProvider);
    undo.handleTaskComplete(Todo { .todoIndexId = QStringLiteral("gone") });
    // The animation runs on real time: wait for its end rather than for its nominal length, so a
    // busy machine does not fail the test.
    const auto settles = [](const std::function<bool()> &done) {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            QTest::qWait(10);
        }
        return done();
    };
    EXPECT_TRUE(settles([button] { return button->isVisible() && button->width() == 56; }));
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("border-radius: 28px")));

    button->click();
    EXPECT_FALSE(undo.value());
    EXPECT_TRUE(settles([button] { return !button->isVisible(); }));
    EXPECT_EQ(button->width(), 0);
}
