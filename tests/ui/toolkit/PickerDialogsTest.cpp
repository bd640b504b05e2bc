// The colour, tag, category, importance and assignee pickers driven offscreen to their results.
#include "../../core/categories/CategoryTestSupport.h"

#include "core/categories/SharedCategoryMembersCacheNotifier.h"
#include "core/sync/CategorySharingService.h"
#include "core/toolkit/ColorPickerRule.h"
#include "core/toolkit/ColorUtil.h"

#include "ui/toolkit/AssignedToChip.h"
#include "ui/toolkit/AssignedToSelectBottomSheet.h"
#include "ui/toolkit/CategorySelectWidget.h"
#include "ui/toolkit/ColorSelectWidget.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/MySlider.h"
#include "ui/toolkit/TagSelectWidget.h"
#include "ui/toolkit/TreeWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QCoroTimer>
#include <QTest>

#include <stdexcept>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Member lists per root as the server would send them, or a failing request.
class FakeSharing : public CategorySharingService
{
public:
    QCoro::Task<QList<QJsonObject>> getMembers(QString categoryId) override
    {
        ++fetches;
        // A reply comes later, as from the network.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (fail) {
            throw std::runtime_error("网络错误");
        }
        co_return members.value(categoryId);
    }
    QHash<QString, QList<QJsonObject>> members;
    bool fail = false;
    int fetches = 0;
};

QJsonObject member(qint64 id, const char *name)
{
    return QJsonObject { { "userId", id }, { "username", QString::fromUtf8(name) }, { "avatar", "" } };
}

class PickerDialogsTest : public CategoryDbTest
{
protected:
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        CategorySharingService::setInstance(&sharing);
        window = new QWidget;
        window->resize(1280, 800);
        window->show();
        settle();
    }
    void TearDown() override
    {
        delete window;
        settle();
        CategorySharingService::setInstance(nullptr);
        CategoryDbTest::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Lets the database worker answer until `done` holds.
    static bool waitFor(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(done, 10000);
    }
    ModalLayer *top() { return ModalHost::of(window)->topLayer(); }
    int layers() { return int(ModalHost::of(window)->layers().size()); }
    template <typename T> T *find(const QString &name)
    {
        return top() ? top()->findChild<T *>(name) : nullptr;
    }
    void click(QWidget *w, QPoint at = {})
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
        settle();
    }
    void ok() { click(find<QAbstractButton>(QStringLiteral("dialogOk"))); }
    void typeTitle(const QString &text)
    {
        auto *field = find<QLineEdit>(QStringLiteral("titleField"));
        ASSERT_NE(field, nullptr);
        // As typed: inserted at the caret, cut at the field's limit.
        field->clear();
        field->insert(text);
    }

    FakeSharing sharing;
    QWidget *window = nullptr;
};

} // namespace

// The colour dialog starts in the quick choice; a tile sets HCT i×10/50/50 and is marked; the
// custom sliders show it; chroma 0 greys the preview and the hue track; OK hands on the last
// colour, OK without a change the initial one, Cancel nothing.
TEST_F(PickerDialogsTest, ColorPickerDialog)
{
    const QColor initial = QColor::fromRgba(0xff123456);
    QList<QColor> answers;
    DialogUtil::showColorPickerDialog(window, initial, [&](const QColor &c) { answers.append(c); });
    settle();
    auto *picker = find<ColorSelectWidget>(QStringLiteral("colorSelect"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->mode(), ColorSelectWidget::quick);
    EXPECT_EQ(picker->selectedTile(), -1);

    click(picker->tileGrid(), picker->tileRect(9).center());
    EXPECT_EQ(picker->selectedTile(), 9);
    EXPECT_EQ(picker->argb(), ColorPickerRule::tileColor(9));
    picker->setMode(ColorSelectWidget::custom);
    settle();
    EXPECT_EQ(picker->valueLabel(0)->text(), "90");
    EXPECT_EQ(picker->valueLabel(1)->text(), "50");
    EXPECT_EQ(picker->valueLabel(2)->text(), "50");

    MySlider *chroma = picker->slider(1);
    chroma->setFocus();
    QTest::keyClick(chroma, Qt::Key_Home);
    const QColor grey = QColor::fromRgba(picker->argb());
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    const QList<QColor> &hueTrack = picker->slider(0)->track().colors();
    ASSERT_EQ(hueTrack.size(), 360);
    EXPECT_EQ(hueTrack.first(), hueTrack.last());
    ok();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].rgba(), grey.rgba());

    DialogUtil::showColorPickerDialog(window, initial, [&](const QColor &c) { answers.append(c); });
    settle();
    ok();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1].rgba(), initial.rgba());
    DialogUtil::showColorPickerDialog(window, initial, [&](const QColor &c) { answers.append(c); });
    settle();
    click(find<QAbstractButton>(QStringLiteral("dialogCancel")));
    EXPECT_EQ(answers.size(), 2);
}

// A new tag gets a random colour; the title stops at 10 characters; OK without a title closes the
// dialog, shows "输入不能为空" and saves nothing; OK with one saves the title as typed and the
// colour text.
TEST_F(PickerDialogsTest, TagDialog)
{
    QList<Tag> saved;
    const auto openNew = [&] {
        DialogUtil::showEditTagDialog(
            window, QStringLiteral("请输入标签名称"), [] {}, [&](const Tag &t) { saved.append(t); },
            QStringLiteral("添加标签"));
        settle();
    };
    openNew();
    typeTitle(QStringLiteral("一二三四五六七八九十十一"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("titleField"))->text(), QStringLiteral("一二三四五六七八九十"));
    typeTitle(QString());
    ok();
    EXPECT_EQ(layers(), 0);
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("输入不能为空") });
    EXPECT_TRUE(saved.isEmpty());
    openNew();
    typeTitle(QStringLiteral(" 读书 "));
    ok();
    EXPECT_EQ(layers(), 0);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].title, QStringLiteral(" 读书 "));
    EXPECT_EQ(saved[0].tagIndexId, QString());
    EXPECT_EQ(saved[0].color.size(), 8);
    EXPECT_TRUE(saved[0].color.startsWith(QLatin1String("ff")));

    // Editing keeps every other field and the tag's own colour.
    const Tag edited { .id = 4, .tagIndexId = "t1", .title = "旧", .color = "ff3c9566", .trend = 7 };
    DialogUtil::showEditTagDialog(window, QString(), [] {}, [&](const Tag &t) { saved.append(t); },
        QStringLiteral("修改标签"), edited);
    settle();
    typeTitle(QStringLiteral("新"));
    ok();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1], edited.copyWith({ .title = QStringLiteral("新") }));
}

// Chips follow the live tags; a tap removes every copy of a selected tag or appends an unselected
// one; the add chip refuses a title that a live tag holds, takes one that only a deleted tag
// holds (as the side panel does) and creates new ones unselected.
TEST_F(PickerDialogsTest, TagPickerAndAddChip)
{
    setUser(5);
    putTag(Tag { .tagIndexId = "a", .title = "工作", .color = "ff3c9566", .syncState = 100, .userId = 5 });
    putTag(Tag { .tagIndexId = "b", .title = "生活", .color = "ffaa3366", .syncState = 100, .userId = 5 });
    // Deleted, of another account: still holds its title in the table.
    putTag(Tag { .tagIndexId = "z", .title = "旧标签", .syncState = -1, .userId = 9 });
    QList<QList<Tag>> changes;
    const Tag a { .tagIndexId = "a", .title = "工作" };
    auto *picker = new TagSelectWidget({ a, a }, [&](const QList<Tag> &s) { changes.append(s); }, window);
    picker->setGeometry(0, 0, 400, 100);
    picker->show();
    ASSERT_TRUE(waitFor([&] { return picker->tags().size() == 2; }));
    click(picker, picker->chipRect(0).center());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0].isEmpty());
    click(picker, picker->chipRect(1).center());
    click(picker, picker->chipRect(0).center());
    ASSERT_EQ(changes.size(), 3);
    ASSERT_EQ(changes[2].size(), 2);
    EXPECT_EQ(changes[2][0].tagIndexId, "b");
    EXPECT_EQ(changes[2][1].tagIndexId, "a");

    click(picker, picker->addChipRect().center());
    typeTitle(QStringLiteral("工作"));
    ok();
    ASSERT_TRUE(waitFor([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("标签「工作」已存在") });
    toasts.clear();

    for (const QString &title : { QStringLiteral("旧标签"), QStringLiteral("运动") }) {
        click(picker, picker->addChipRect().center());
        typeTitle(title);
        ok();
        ASSERT_TRUE(waitFor([&] { return picker->tags().last().title == title; })) << title.toStdString();
    }
    EXPECT_EQ(picker->tags().size(), 4);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(picker->selection().size(), 2);
    EXPECT_EQ(changes.size(), 3);
}

// An edited category whose parent cannot be found keeps that parent when saved; OK without a
// title closes the dialog, shows "输入不能为空" and saves nothing; the title stops at 20
// characters.
TEST_F(PickerDialogsTest, CategoryDialogKeepsAnUnknownParent)
{
    const CategoryEntity edited = putCategory(CategoryEntity {
        .categoryIndexId = "c", .parentIndexId = "gone", .color = "ff112233", .title = "旧", .syncState = 100 });
    QList<CategoryEntity> saved;
    const auto openEdited = [&] {
        DialogUtil::showEditCategoryDialog(
            window, [] {}, [&](const CategoryEntity &c) { saved.append(c); }, QStringLiteral("修改分类"),
            { .thisCategory = edited });
        ASSERT_TRUE(waitFor([&] { return top() != nullptr; }));
        settle();
    };
    openEdited();
    typeTitle(QString());
    ok();
    EXPECT_EQ(layers(), 0);
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("输入不能为空") });
    EXPECT_TRUE(saved.isEmpty());
    openEdited();
    auto *chip = find<QAbstractButton>(QStringLiteral("parentChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("未找到的分类"));
    typeTitle(QStringLiteral("一二三四五六七八九十一二三四五六七八九十廿"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("titleField"))->text().size(), 20);
    typeTitle(QStringLiteral("新"));
    ok();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0], edited.copyWith({ .title = QStringLiteral("新") }));
}

// The parent chip opens the tree without "收集箱": picking the category itself is refused and the
// chip stays; picking another category and saving writes it as the parent.
TEST_F(PickerDialogsTest, CategoryDialogParentPick)
{
    SpUtil::putBool(QStringLiteral("root_category_expanded"), true);
    putCategory(CategoryEntity { .categoryIndexId = "p", .title = "学习", .syncState = 100 });
    const CategoryEntity edited
        = putCategory(CategoryEntity { .categoryIndexId = "c", .title = "数学", .syncState = 100 });
    QList<CategoryEntity> saved;
    DialogUtil::showEditCategoryDialog(window, [] {}, [&](const CategoryEntity &c) { saved.append(c); },
        QStringLiteral("修改分类"), { .thisCategory = edited });
    ASSERT_TRUE(waitFor([&] { return top() != nullptr; }));
    settle();
    auto *chip = find<QAbstractButton>(QStringLiteral("parentChip"));
    EXPECT_EQ(chip->text(), QStringLiteral("无"));

    const auto pick = [&](const char *id) {
        click(chip);
        ASSERT_EQ(layers(), 2);
        EXPECT_EQ(find<QWidget>(QStringLiteral("categoryInboxRow")), nullptr);
        ASSERT_TRUE(waitFor([&] {
            auto *tree = find<TreeWidget>(QStringLiteral("categoryTree"));
            return tree && tree->row(QString::fromLatin1(id)) && tree->isRowShown(QString::fromLatin1(id));
        }));
        click(find<TreeWidget>(QStringLiteral("categoryTree"))->row(QString::fromLatin1(id)));
        EXPECT_EQ(layers(), 1);
    };
    pick("c");
    ASSERT_TRUE(waitFor([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("不能将自身或子分类设置为上级分类") });
    EXPECT_EQ(chip->text(), QStringLiteral("无"));
    pick("p");
    ASSERT_TRUE(waitFor([&] { return chip->text() == QStringLiteral("学习"); }));
    ok();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].parentIndexId, "p");
}

// The ordinary picker: the root row does nothing while "收集箱" is offered, "收集箱" answers none,
// "全部" the "all" category; collapsing the root is remembered.
TEST_F(PickerDialogsTest, CategorySelectDialogRows)
{
    SpUtil::putBool(QStringLiteral("root_category_expanded"), false);
    putCategory(CategoryEntity { .categoryIndexId = "p", .title = "学习", .syncState = 100 });
    QList<std::optional<CategoryEntity>> answers;
    const auto open = [&](std::optional<CategoryEntity> chosen) {
        DialogUtil::showCategorySelectDialog(window, std::move(chosen),
            [&](std::optional<CategoryEntity> c) { answers.append(c); }, { .showInbox = true, .showAll = true });
        settle();
        return waitFor([&] { return find<TreeWidget>(QStringLiteral("categoryTree")) != nullptr; });
    };
    ASSERT_TRUE(open(CategorySelectWidget::allCategory()));
    auto *tree = find<TreeWidget>(QStringLiteral("categoryTree"));
    EXPECT_FALSE(tree->options().selectedId.has_value());
    click(tree->row(QString()));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(layers(), 1);
    tree->toggle(QString());
    settle();
    EXPECT_TRUE(SpUtil::getBool(QStringLiteral("root_category_expanded"), false));
    click(find<QWidget>(QStringLiteral("categoryInboxRow")));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers[0].has_value());

    ASSERT_TRUE(open(std::nullopt));
    click(find<QWidget>(QStringLiteral("categoryAllRow")));
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1]->categoryIndexId, "all");
    EXPECT_EQ(layers(), 0);
}

// Unchecking every level changes nothing; "不重要" and "非常重要" give 0 and 2 in that order.
TEST_F(PickerDialogsTest, ImportantLevelsDialog)
{
    QList<QList<int>> answers;
    DialogUtil::showImportantLevelsDialog(window, { 2, 1 }, [&](const QList<int> &l) { answers.append(l); });
    settle();
    find<QCheckBox>(QStringLiteral("importance2"))->setChecked(false);
    find<QCheckBox>(QStringLiteral("importance1"))->setChecked(false);
    ok();
    EXPECT_TRUE(answers.isEmpty());
    DialogUtil::showImportantLevelsDialog(window, {}, [&](const QList<int> &l) { answers.append(l); });
    settle();
    find<QCheckBox>(QStringLiteral("importance0"))->setChecked(true);
    find<QCheckBox>(QStringLiteral("importance2"))->setChecked(true);
    ok();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], (QList<int> { 0, 2 }));
}

// The chip shows "@" and the id until the members arrive, then the member's name; the picker
// lists the members except the signed-in user, checks the assignee, shows the error and "重试"
// when nothing could be loaded, and a tap hands on the user id after closing.
TEST_F(PickerDialogsTest, AssigneeChipAndPicker)
{
    setUser(5);
    sharing.members[QStringLiteral("root")] = { member(5, "我"), member(7, "小王"), member(8, "") };
    auto *chip = new AssignedToChip(QStringLiteral("root"), 7, AssignedToChipSize::large, true, window);
    EXPECT_EQ(chip->name(), QStringLiteral("@7"));
    ASSERT_TRUE(waitFor([&] { return chip->name() == QStringLiteral("小王"); }));
    auto *circle = new AssignedToChip(QStringLiteral("root"), 7, AssignedToChipSize::large, false, window);
    EXPECT_EQ(circle->sizeHint(), QSize(34, 34));
    auto *none = new AssignedToChip(QStringLiteral("root"), 0, AssignedToChipSize::small, true, window);
    EXPECT_EQ(none->sizeHint(), QSize(0, 0));
    EXPECT_EQ(sharing.fetches, 1);

    QList<qint64> picked;
    showAssignedToSelectBottomSheet(window, 8, [&](qint64 id) { picked.append(id); }, QStringLiteral("root"));
    settle();
    auto *sheet = find<AssignedToSelectBottomSheet>(QStringLiteral("assignedToSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->listedUserIds(), (QList<qint64> { 7, 8 }));
    EXPECT_NE(find<QWidget>(QStringLiteral("assignee8"))->findChild<QLabel *>(QStringLiteral("assigneeCheck")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("assigneeNone"))->findChild<QLabel *>(QStringLiteral("assigneeCheck")), nullptr);
    click(find<QWidget>(QStringLiteral("assignee7")));
    EXPECT_EQ(picked, QList<qint64> { 7 });
    EXPECT_EQ(layers(), 0);

    // Another list that cannot be fetched: the error and "重试", which fetches even when recent.
    sharing.fail = true;
    showAssignedToSelectBottomSheet(window, 0, [&](qint64 id) { picked.append(id); }, QStringLiteral("other"));
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("assigneeRetry")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("assigneeError"))->text(), QStringLiteral("加载失败，请重试"));
    sharing.fail = false;
    sharing.members[QStringLiteral("other")] = { member(9, "小李") };
    const int before = sharing.fetches;
    click(find<QWidget>(QStringLiteral("assigneeRetry")));
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(QStringLiteral("assignee9")) != nullptr; }));
    EXPECT_EQ(sharing.fetches, before + 1);
    EXPECT_EQ(find<QWidget>(QStringLiteral("assigneeRetry")), nullptr);
    click(find<QWidget>(QStringLiteral("assigneeNone")));
    EXPECT_EQ(picked, (QList<qint64> { 7, 0 }));

    EXPECT_EQ(showAssignedToSelectBottomSheet(window, 0, {}, QString()), nullptr);
    EXPECT_EQ(toastTexts().last(), QStringLiteral("共享清单信息异常，无法指派"));
}
