#include "SidePanelTestSupport.h"

#include "core/lists/TodoSettingNotifier.h"
#include "ui/lists/TodoSettingPage.h"

#include <QLineEdit>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class ListSettingPageTest : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        page = new TodoSettingPage(window);
        page->setGeometry(0, 0, 600, 800);
        page->show();
        settle();
    }
    // Opens a row's sheet and picks its entry `index`.
    void pick(const QString &row, int index)
    {
        page->tapRow(row);
        settle();
        ASSERT_NE(top(), nullptr) << row.toStdString();
        click(top()->findChild<QWidget *>(QStringLiteral("sheetItem%1").arg(index)));
        SpUtil::flush();
    }
    TodoSettingPage *page = nullptr;
};

} // namespace

// Each sheet stores the number of the picked entry (in the sheet's own order, not the
// enumeration's) and the row then shows its label.
TEST_F(ListSettingPageTest, SheetsStoreThePickedValue)
{
    const struct
    {
        const char *row;
        int entry;
        const char *key;
        qint64 stored;
        const char *shown;
    } cases[] = {
        { "待办排序方式", 3, "todo_order_type", 0, "按创建时间倒序" },
        { "待办排序方式", 1, "todo_order_type", 2, "按优先级排序" },
        { "四象限列表排序方式", 2, "quadrant_order_type", 0, "按创建时间倒序" },
        { "四象限列表排序方式", 3, "quadrant_order_type", 4, "按标题A～Z" },
        { "笔记排序方式", 4, "note_order_type", 4, "手动排序" },
        { "多少天内算紧急", 4, "quadrant_urgent_days", 14, "14天内" },
        { "时间显示", 2, "todo_time_display_mode", 2, "只显示相对天数" },
    };
    for (const auto &c : cases) {
        const QString row = QString::fromUtf8(c.row);
        pick(row, c.entry);
        EXPECT_EQ(page->valueOf(row), QString::fromUtf8(c.shown)) << c.row << c.entry;
        EXPECT_EQ(SpUtil::getInt(QString::fromLatin1(c.key), -1), c.stored) << c.row << c.entry;
    }
    // The switch rows flip their value.
    const bool before = globalProviderContainer().read(todoSettingProvider).value().showComplete;
    page->tapRow(QStringLiteral("显示已完成待办"));
    EXPECT_EQ(globalProviderContainer().read(todoSettingProvider).value().showComplete, !before);
}

// Custom urgent days: a positive integer is stored; zero, a negative number or letters change
// nothing. Unknown stored numbers show their fallback's label; levels join with "、".
TEST_F(ListSettingPageTest, CustomDaysAndLabels)
{
    const struct
    {
        const char *text;
        qint64 days;
    } inputs[] = { { " 10 ", 10 }, { "0", 10 }, { "-3", 10 }, { "abc", 10 }, { "2", 2 } };
    for (const auto &in : inputs) {
        TodoSettingPage::applyCustomUrgentDays(QString::fromLatin1(in.text));
        EXPECT_EQ(globalProviderContainer().read(todoSettingProvider).value().quadrantUrgentDays, in.days) << in.text;
    }
    EXPECT_EQ(page->valueOf(QStringLiteral("多少天内算紧急")), QStringLiteral("2天内"));
    EXPECT_EQ(TodoSettingPage::timeDisplayModeLabel(7), QStringLiteral("自适应（显示年份时不显示相对天数）"));
    EXPECT_EQ(TodoSettingPage::importantLevelsLabel({ 0, 2 }), QStringLiteral("不重要、非常重要"));
    EXPECT_EQ(TodoSettingPage::noteOrderTypeLabel(9), QStringLiteral("按更新时间倒序"));

    // The last entry of the days sheet asks for a number, prefilled with the current one.
    page->tapRow(QStringLiteral("多少天内算紧急"));
    settle();
    click(top()->findChild<QWidget *>(QStringLiteral("sheetItem6")));
    EXPECT_EQ(topTitle(), QStringLiteral("设置紧急天数"));
    auto *field = top()->findChild<QLineEdit *>(QStringLiteral("dialogTextField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("2"));
}
