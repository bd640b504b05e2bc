/*
 * Drives the side panel from the outside: entries are tapped by title, and the effect is read back
 * from the shared providers, the highlighted titles, the category trees or the dialog on top of
 * the window. Where a test needs records it writes them first, then openPanel() builds the panel
 * and waits for its queries; only after that do tap() and highlighted() have a panel to work on.
 * The providers link the two sides, so a test may also set one directly, or call a static action,
 * and watch the panel follow.
 */
#include "SidePanelTestSupport.h"

#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/TagDao.h"
#include "core/lists/ListState.h"
#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/SideCategorySection.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/SidePanelTagChips.h"
#include "ui/lists/TaskLeftSliderItemWidget.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/toolkit/TreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMenu>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class SidePanelTest : public ListsFixture
{
protected:
    TaskLeftSliderWidget *openPanel()
    {
        // Deleting null does nothing, so the first call needs no check. A test that deletes the
        // panel itself has to null the pointer, or this would delete it twice.
        delete panel;
        panel = new TaskLeftSliderWidget(window);
        panel->setGeometry(0, 0, 300, 800);
        panel->show();
        waitForData();
        return panel;
    }
    // ASSERT_NE leaves only this helper, not the calling test: with an unknown title the failure
    // is recorded, nothing is clicked and the test goes on.
    void tap(const QString &title)
    {
        TaskLeftSliderItemWidget *entry = panel->entry(title);
        ASSERT_NE(entry, nullptr) << title.toStdString();
        entry->click();
        settle();
    }
    // Sorted by title, so comparisons don't depend on the order of the entries; the expected list
    // must be sorted too.
    QStringList highlighted() const
    {
        QStringList out;
        for (TaskLeftSliderItemWidget *e : panel->entries()) {
            if (e->isSelected()) {
                out.append(e->title());
            }
        }
        out.sort();
        return out;
    }
    ProviderContainer &c() { return globalProviderContainer(); }

    TaskLeftSliderWidget *panel = nullptr;
};

} // namespace

// Each entry sets the shared states in its own way and only the entries that match them are
// highlighted: time entries clear the category but keep the tag, "全部" keeps the day range.
TEST_F(SidePanelTest, EntriesSetTheSelectionAndHighlightWhatIsShown)
{
    openPanel();
    // Set once before the taps and read again after the last one, which shows that none of the
    // five entries touches the tag.
    c().read(currentTagIndexIdProvider).setShowTagIndexId(QStringLiteral("tag1"));
    // The state expected after one tap. The rows build on each other and can't be reordered: "全部"
    // expects thisWeek only because "本周" set it just before, and "收集箱" expects the noDate left by
    // "无日期".
    struct Case
    {
        QString tap;
        TaskPageShowWhat what;
        QString day;
        QString category;
        QStringList highlighted;
    };
    // Starts with a category chosen, so that the empty category in the first row proves that "本周"
    // cleared it.
    c().read(currentCategoryIndexIdProvider).setShowCategoryId(QStringLiteral("cat1"));
    const QList<Case> cases {
        { QStringLiteral("本周"), TaskPageShowWhat::time, QStringLiteral("thisWeek"), QString(),
            { QStringLiteral("本周"), QStringLiteral("清单视图") } },
        { QStringLiteral("全部"), TaskPageShowWhat::all, QStringLiteral("thisWeek"), QString(),
            { QStringLiteral("全部"), QStringLiteral("清单视图") } },
        { QStringLiteral("无日期"), TaskPageShowWhat::time, QStringLiteral("noDate"), QString(),
            { QStringLiteral("无日期"), QStringLiteral("清单视图") } },
        { QStringLiteral("收集箱"), TaskPageShowWhat::category, QStringLiteral("noDate"), QString(),
            { QStringLiteral("收集箱"), QStringLiteral("清单视图") } },
        { QStringLiteral("四象限视图"), TaskPageShowWhat::category, QStringLiteral("noDate"), QString(),
            { QStringLiteral("四象限视图"), QStringLiteral("收集箱") } },
    };
    for (const Case &k : cases) {
        tap(k.tap);
        EXPECT_EQ(c().read(currentShowWhatProvider).value(), k.what) << k.tap.toStdString();
        EXPECT_EQ(c().read(currentTimeSelectedProvider).value(), k.day) << k.tap.toStdString();
        EXPECT_EQ(c().read(currentCategoryIndexIdProvider).value(), k.category) << k.tap.toStdString();
        // The table is const, so a copy is sorted to match the order highlighted() returns.
        QStringList expected = k.highlighted;
        expected.sort();
        EXPECT_EQ(highlighted(), expected) << k.tap.toStdString();
    }
    EXPECT_EQ(c().read(currentTagIndexIdProvider).value(), QStringLiteral("tag1"));

    // A category selected elsewhere takes the highlight from "收集箱".
    c().read(currentCategoryIndexIdProvider).setShowCategoryId(QStringLiteral("cat1"));
    // Read with no settle() after the change, so the entry has to follow the provider at once.
    EXPECT_FALSE(panel->entry(QStringLiteral("收集箱"))->isSelected());
}

// Signed out, every account action shows only the sign-in prompt and changes nothing.
TEST_F(SidePanelTest, AccountActionsAskToSignInWhenSignedOut)
{
    putCategory(CategoryEntity { .categoryIndexId = QStringLiteral("root"), .title = QStringLiteral("家") });
    openPanel();
    const TaskPageShowWhat before = c().read(currentShowWhatProvider).value();
    // Held as functions and run one at a time in the loop, since each opens a dialog that must be
    // closed before the next. The last one needs no parent id: an entity without one stands for a
    // root category.
    const std::function<void()> actions[] = {
        [this] { tap(QStringLiteral("委派给我")); },
        [this] { panel->runAddAction(SharedCategoryAddAction::joinByInviteCode); },
        [this] { SideCategorySection::memberAction(panel, CategoryEntity { .categoryIndexId = QStringLiteral("root") }); },
    };
    for (const auto &action : actions) {
        action();
        settle();
        EXPECT_EQ(topTitle(), QStringLiteral("需要登录"));
        EXPECT_TRUE(topShows(QStringLiteral("登录后可使用共享清单功能（加入共享分类、查看成员、邀请成员）。")));
        closeBy(QStringLiteral("cancel"));
        // With nothing left on top, the next round's title can only come from its own prompt.
        EXPECT_EQ(top(), nullptr);
    }
    EXPECT_EQ(c().read(currentShowWhatProvider).value(), before);
}

// The four bottom entries open their pages over the window, each showing its own list.
TEST_F(SidePanelTest, BottomEntriesOpenTheSidePages)
{
    openPanel();
    const std::pair<QString, SidePageKind> pages[] = {
        { QStringLiteral("已完成"), SidePageKind::completed },
        { QStringLiteral("已放弃"), SidePageKind::deprecated },
        { QStringLiteral("已归档"), SidePageKind::archived },
        { QStringLiteral("已删除"), SidePageKind::deleted },
    };
    for (const auto &[title, kind] : pages) {
        tap(title);
        ASSERT_NE(top(), nullptr) << title.toStdString();
        auto *page = top()->findChild<SidePage *>();
        ASSERT_NE(page, nullptr) << title.toStdString();
        EXPECT_EQ(page->kind(), kind);
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), title);
        // Closes the page before the next tap; otherwise top() could still find the previous page.
        pressEscape();
        EXPECT_EQ(top(), nullptr);
    }
}

// The view mode, the day range and the open tag list come back after a restart.
TEST_F(SidePanelTest, ViewStatesSurviveRestart)
{
    openPanel();
    tap(QStringLiteral("四象限视图"));
    tap(QStringLiteral("下周"));
    tap(QStringLiteral("标签"));
    EXPECT_EQ(panel->entry(QStringLiteral("标签"))->rotation(), Direction::angle90);
    // The first panel goes before the restart, and the null pointer keeps the next openPanel()
    // from deleting it again.
    delete panel;
    panel = nullptr;
    settle();
    restart();
    {
        ScopedProviderContainer fresh;
        openPanel();
        // Written in the sorted order that highlighted() gives: 下 (U+4E0B) comes before 四
        // (U+56DB).
        EXPECT_EQ(highlighted(), (QStringList { QStringLiteral("下周"), QStringLiteral("四象限视图") }));
        EXPECT_EQ(panel->entry(QStringLiteral("标签"))->rotation(), Direction::angle90);
        // The panel was opened while `fresh` was in place, so it goes before the block ends and
        // takes that container with it.
        delete panel;
        panel = nullptr;
        settle();
    }
}

// Signed in, roots are grouped by owner and active members; "成员" opens the member page of a
// root with the four parameters and explains why a sub-category has none.
TEST_F(SidePanelTest, CategorySectionsAndMemberAction)
{
    signIn(7);
    putCategory({ .categoryIndexId = QStringLiteral("mine"), .title = QStringLiteral("我的"), .userId = 7, .ownerId = 7 });
    putCategory({ .categoryIndexId = QStringLiteral("team"), .title = QStringLiteral("团队"), .userId = 7, .ownerId = 7 });
    putCategory({ .categoryIndexId = QStringLiteral("theirs"), .title = QStringLiteral("别人的"), .userId = 7, .ownerId = 9 });
    putCategory({ .categoryIndexId = QStringLiteral("sub"), .parentIndexId = QStringLiteral("mine"),
        .title = QStringLiteral("子"), .userId = 7, .ownerId = 7 });
    // This member is all that separates "team" from "mine", as user 7 owns both: with it "team"
    // belongs under kMySharedRoot, without it in the plain tree, whose key is the empty string.
    drive(CategoryMemberDao::instance().insert({ .categoryId = QStringLiteral("team"), .userId = 8, .state = 1 }));
    openPanel();
    SideCategorySection *section = panel->categorySection();
    ASSERT_NE(section->tree(QString()), nullptr);
    EXPECT_NE(section->tree(QString())->node(QStringLiteral("mine")), nullptr);
    EXPECT_EQ(section->tree(QString())->node(QStringLiteral("team")), nullptr);
    EXPECT_NE(section->tree(SideCategorySection::kMySharedRoot)->node(QStringLiteral("team")), nullptr);
    EXPECT_NE(section->tree(SideCategorySection::kSharedToMeRoot)->node(QStringLiteral("theirs")), nullptr);

    // The entity is built by hand rather than read from the database; its parent id is what marks
    // it as a sub-category.
    SideCategorySection::memberAction(panel, { .categoryIndexId = QStringLiteral("sub"),
        .parentIndexId = QStringLiteral("mine"), .title = QStringLiteral("子") });
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("提示"));
    EXPECT_TRUE(topShows(QStringLiteral("仅支持根分类查看成员/邀请。\n『子』不是根分类，无法查看成员。")));
    closeBy(QStringLiteral("ok"));

    SideCategorySection::memberAction(
        panel, { .categoryIndexId = QStringLiteral("team"), .title = QStringLiteral("团队"), .ownerId = 7 });
    settle();
    ASSERT_NE(top(), nullptr);
    EXPECT_NE(top()->findChild<QWidget *>(QStringLiteral("SharedCategoryManagePage")), nullptr);
}

// A sub-category chosen from the path header's chips is highlighted in the side tree, its
// collapsed parent (and the collapsed section) opening so that the highlight shows.
TEST_F(SidePanelTest, CategoryChosenFromPathHeaderShowsInTree)
{
    // Both categories are stored collapsed, so a row for "english" can show only if something
    // opens "study".
    putCategory(
        { .categoryIndexId = QStringLiteral("study"), .title = QStringLiteral("学习"), .expanded = 0 });
    putCategory({ .categoryIndexId = QStringLiteral("english"),
        .parentIndexId = QStringLiteral("study"),
        .title = QStringLiteral("英语"),
        .expanded = 0 });
    openPanel();
    TreeWidget *tree = panel->categorySection()->tree(QString());
    ASSERT_NE(tree, nullptr);
    CategoryPathWidget::selectPathItem(
        { .categoryIndexId = QStringLiteral("study"), .title = QStringLiteral("学习") });
    settle();
    // Choosing the parent itself must leave it collapsed. Were it open already, the last check
    // would pass without the sub-category having opened anything.
    ASSERT_FALSE(tree->node(QStringLiteral("study"))->expanded);

    CategoryPathWidget::selectSubItem({ .categoryIndexId = QStringLiteral("english"),
        .parentIndexId = QStringLiteral("study"),
        .title = QStringLiteral("英语") });
    settle();
    // Asked for again, so the checks hold whether or not the section has built a new tree since.
    tree = panel->categorySection()->tree(QString());
    EXPECT_EQ(tree->options().selectedId, std::optional<QString>(QStringLiteral("english")));
    EXPECT_TRUE(tree->isRowShown(QStringLiteral("english")));
}

// A secondary click on a tag chip offers "修改" and "删除"; deleting asks first and, confirmed,
// removes the tag, so its chip goes; a click beside the chips offers nothing.
TEST_F(SidePanelTest, TagChipMenuDeletesAfterConfirmation)
{
    // The steps below count on the chip of "工作" coming first: the menu is opened on the first
    // rectangle, and the dialog must name that tag.
    drive(TagDao::instance().insert(Tag { .tagIndexId = QStringLiteral("t1"), .title = QStringLiteral("工作"), .trend = 1 }, true));
    drive(TagDao::instance().insert(Tag { .tagIndexId = QStringLiteral("t2"), .title = QStringLiteral("家"), .trend = 2 }, true));
    c().read(tagExpandedProvider).toggle();
    openPanel();
    auto *chips = panel->findChild<SidePanelTagChips *>();
    ASSERT_NE(chips, nullptr);
    // The tags arrive from a query, so this polls for up to 2000 ms; chipRects() below needs them
    // in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chips->tags().size() == 2; }, 2000));
    // Sends the context menu event straight to the chips and returns the menu found by name under
    // the window, or null if there is none.
    const auto rightClick = [&](const QPoint &pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, chips->mapToGlobal(pos));
        QApplication::sendEvent(chips, &event);
        settle();
        return window->findChild<QMenu *>(QStringLiteral("secondaryTapMenu"));
    };
    // Two pixels in from the bottom right corner lies beside the chips. This goes first because
    // the search by name could also find a menu left over from an earlier click.
    EXPECT_EQ(rightClick(QPoint(chips->width() - 2, chips->height() - 2)), nullptr);

    QMenu *menu = rightClick(chips->chipRects(chips->width()).first().center());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("修改"));
    // trigger() runs the action without a click on the menu, so the menu has to be closed
    // separately before the dialog is looked at.
    menu->actions().at(1)->trigger();
    menu->close();
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("删除"));
    EXPECT_TRUE(topShows(QStringLiteral("确定要删除『工作』吗？")));
    closeBy(QStringLiteral("ok"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chips->tags().size() == 1; }, 2000));
    EXPECT_EQ(chips->tags().first().title, QStringLiteral("家"));
}
