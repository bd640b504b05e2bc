// The 更多设置 sheet of notes and memos: each row does what it names.
#include "DetailTestSupport.h"

#include "ui/detail/DetailSheets.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace tarnwick::test {

namespace {

class MoreSheetTest : public DetailFixture
{
protected:
    static TodoWithCategory item(qint64 type)
    {
        TodoWithCategory item;
        item.todo.todoIndexId = QStringLiteral("n1");
        item.todo.title = QStringLiteral("周报");
        item.todo.type = type;
        return item;
    }
    // Shows the sheet of an item of `type`, taps row `row` and says which page action ran.
    QStringList tapRow(qint64 type, int row)
    {
        QStringList ran;
        DetailSheets::PageActions actions;
        actions.addImages = [&ran] { ran << QStringLiteral("images"); };
        actions.tags = [&ran] { ran << QStringLiteral("tags"); };
        if (type == 2) {
            DetailSheets::showMemoMoreSheet(window, item(type), actions);
        } else {
            DetailSheets::showNoteMoreSheet(window, item(type), actions);
        }
        settle();
        QWidget *target = find<QWidget>(QStringLiteral("sheetItem%1").arg(row).toLatin1().constData());
        EXPECT_NE(target, nullptr) << "row " << row;
        if (target) {
            click(target);
        }
        settle();
        return ran;
    }
    // Whether a layer with a text field (the template title) or a list to choose from is open.
    bool textFieldOpen() { return top() && top()->findChild<QWidget *>(QStringLiteral("dialogTextField")); }
};

// Every row acts: the picture and tag rows run the page's own action, 保存为模板 asks for the
// template's title; none of them ends in the 未定义 error.
TEST_F(MoreSheetTest, EveryRowActs)
{
    EXPECT_EQ(tapRow(3, 0), QStringList { QStringLiteral("images") });
    EXPECT_EQ(tapRow(3, 1), QStringList { QStringLiteral("tags") });
    EXPECT_EQ(tapRow(2, 0), QStringList { QStringLiteral("images") });

    EXPECT_TRUE(tapRow(3, 3).isEmpty());
    EXPECT_TRUE(textFieldOpen()) << "保存为模板 asks for the template's title";
    pressEscape();

    EXPECT_TRUE(tapRow(2, 3).isEmpty());
    EXPECT_TRUE(textFieldOpen()) << "a memo's 保存为模板 too";
    pressEscape();

    EXPECT_TRUE(tapRow(3, 2).isEmpty());
    EXPECT_NE(top(), nullptr) << "转为待办 asks for the list to put the task in";
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("未定义")));
}

} // namespace
} // namespace tarnwick::test
