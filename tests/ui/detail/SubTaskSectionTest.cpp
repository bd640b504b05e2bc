// The sub-task section of the task page: its title row and the states of its list.
#include "DetailTestSupport.h"

#include "core/db/ChangeHub.h"
#include "core/db/DBHelper.h"
#include "core/lists/TaskRowsModel.h"
#include "ui/detail/SubTaskSection.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/lists/TaskGroupTitleWidget.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QVariantAnimation>

namespace tarnwick::test {

namespace {

class SubTaskSectionTest : public DetailFixture
{
protected:
    static Todo task(const QString &id, const QString &parent = {})
    {
        Todo t { .todoIndexId = id, .generateTime = 1741312800000, .title = id, .type = 1 };
        t.parentIndexId = parent;
        return t;
    }
    void clickAt(QWidget *w, const QPoint &at)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        settle();
    }
    static void rawUpdate(const QString &sql)
    {
        drive(drive(DBHelper::getDB())->execute(sql));
        Q_EMIT ChangeHub::instance().coreDataChanged();
    }
};

} // namespace

// Nothing while the sub-tasks load; then the lists' title row: the sub-task mark, "子任务", the
// count and "添加子任务" with a plus inside its button, which adds; a click elsewhere folds the
// section, the arrow turning over 300 ms. A list that cannot be read shows its failure's text in
// place of the section until it reads again.
TEST_F(SubTaskSectionTest, TitleRowLoadingAndFailure)
{
    put(task(QStringLiteral("p")));
    put(task(QStringLiteral("s1"), QStringLiteral("p")));
    put(task(QStringLiteral("s2"), QStringLiteral("p")));
    int adds = 0;
    auto *section = show(new SubTaskSection([&adds] { ++adds; }));
    section->setParentId(QStringLiteral("p"));
    EXPECT_FALSE(section->isVisible()) << "shown before its list arrived";
    auto *title = section->findChild<TaskGroupTitleWidget *>(QStringLiteral("subTodo"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(waitUntil([&] { return section->isVisible() && title->title().count == 2; }));
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->title().title, QStringLiteral("子任务"));
    const TaskGroupDecoration &d = title->title().decoration;
    EXPECT_EQ(d.icon, QStringLiteral("sub_task"));
    EXPECT_EQ(d.buttonText, QStringLiteral("添加子任务"));
    EXPECT_EQ(d.buttonIcon, QStringLiteral("add"));
    EXPECT_EQ(d.buttonIconSize, 12);
    EXPECT_EQ(d.buttonColor, d.iconColor);

    // The button holds the text and, 4 after it, the plus: a click on the plus adds.
    QAbstractButton *add = title->batchButton();
    ASSERT_EQ(add->objectName(), QStringLiteral("add_sub_task"));
    ASSERT_TRUE(add->isVisible());
    const int textWidth = QFontMetrics(ToolkitTheme::font(ToolkitTheme::data().labelLarge)).horizontalAdvance(d.buttonText);
    EXPECT_EQ(add->width(), 10 + textWidth + 4 + 12 + 10);
    clickAt(add, QPoint(add->width() - 10 - 6, add->height() / 2));
    EXPECT_EQ(adds, 1);
    EXPECT_TRUE(globalProviderContainer().read(subTodoExpandedProvider).value());

    clickAt(title, QPoint(title->width() - 40, title->height() - 20));
    EXPECT_FALSE(globalProviderContainer().read(subTodoExpandedProvider).value());
    EXPECT_FALSE(title->title().expanded);
    EXPECT_EQ(title->arrowAnimation()->duration(), 300);
    EXPECT_EQ(title->arrowAnimation()->endValue().toDouble(), 0.0);
    EXPECT_EQ(adds, 1);
    clickAt(title, QPoint(40, title->height() - 20));
    EXPECT_TRUE(globalProviderContainer().read(subTodoExpandedProvider).value());
    EXPECT_EQ(title->arrowAnimation()->endValue().toDouble(), 90.0);

    rawUpdate(QStringLiteral("UPDATE Todo SET complete = 'x' WHERE todoIndexId = 's2'"));
    auto *error = section->findChild<QLabel *>(QStringLiteral("subTodoError"));
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(waitUntil([&] { return error->isVisible() && !error->text().isEmpty(); }));
    EXPECT_TRUE(section->isVisible());
    EXPECT_FALSE(title->isVisible());

    rawUpdate(QStringLiteral("UPDATE Todo SET complete = 0 WHERE todoIndexId = 's2'"));
    EXPECT_TRUE(waitUntil([&] { return title->isVisible() && !error->isVisible(); }));
    EXPECT_EQ(title->title().count, 2);
}

} // namespace tarnwick::test
