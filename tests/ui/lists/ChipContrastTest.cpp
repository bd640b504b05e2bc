#include "../../core/shell/ShellTestSupport.h"

#include "common/PixelContrast.h"
#include "core/base/SpUtil.h"
#include "core/shell/ThemeInfo.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

using ChipContrastTest = ShellFixture;

constexpr int kRowWidth = 420;

// The row as the list paints it, on its own picture.
QImage paintedRow(const TodoWithCategory &item, const TaskRowPainter::RowState &state)
{
    TaskItemOptions options;
    options.showContent = false;
    TaskRowPainter::ContentSettings settings;
    settings.showContent = false;
    const int height = TaskRowPainter::taskRowHeight(item, options, state, settings, kRowWidth);
    QImage image(kRowWidth, height, QImage::Format_RGB32);
    image.fill(ToolkitTheme::color(ToolkitTheme::scheme().background));
    QPainter p(&image);
    TaskRowPainter::paintTask(&p, image.rect(), item, options, state, settings);
    return image;
}

// A task in the category 工作 (no colour of its own) with the tag 紧急 (none either).
TodoWithCategory categorisedTask(const QString &id, const QString &title)
{
    TodoWithCategory item;
    item.todo.todoIndexId = id;
    item.todo.title = title;
    item.todo.categoryIndexId = QStringLiteral("c1");
    item.category = CategoryEntity {};
    item.category->categoryIndexId = QStringLiteral("c1");
    item.category->title = QStringLiteral("工作");
    Tag tag;
    tag.tagIndexId = QStringLiteral("g1");
    tag.title = QStringLiteral("紧急");
    item.tagList = QList<Tag> { tag };
    return item;
}

// Runs `check` in every colour theme, in light and in dark mode, with that theme in force.
void forEveryTheme(const std::function<void(int theme, bool dark)> &check)
{
    for (int theme = 0; theme < 14; ++theme) {
        const Argb seed = ThemeEntity::all()[static_cast<size_t>(theme)].color;
        QCoro::waitFor(SpUtil::putString(ThemeInfoNotifier::kColorKey, toHexString(seed)));
        for (bool dark : { false, true }) {
            ToolkitTheme::setDataForTests(
                ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
            check(theme, dark);
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
}

} // namespace

// The inbox and assignee chips, and a category and a tag without a colour of their own (which
// take the theme colour), paint their text and icons readable on the chip: the glyph pixel
// farthest from the pill reaches 4.5:1 against it, for every colour theme in light and dark, on a
// plain and on a selected row. With the raw seed, grape in dark and mugwort in light read at
// about 1.1:1 and 1.5:1.
TEST_F(ChipContrastTest, ChipTextReadsOnItsPillForEveryTheme)
{
    TodoWithCategory inbox;
    inbox.todo.todoIndexId = QStringLiteral("t1");
    inbox.todo.title = QStringLiteral("买菜");
    inbox.todo.assignedToUserId = 7;
    TodoWithCategory categorised = categorisedTask(QStringLiteral("t2"), QStringLiteral("写周报"));

    forEveryTheme([&](int theme, bool dark) {
        for (const TodoWithCategory *item : { &inbox, &categorised }) {
            for (bool selected : { false, true }) {
                SCOPED_TRACE(testing::Message()
                    << ThemeEntity::all()[static_cast<size_t>(theme)].name.toStdString()
                    << (dark ? " dark " : " light ") << item->todo.title.toStdString()
                    << (selected ? " selected" : ""));
                TaskRowPainter::RowState state;
                state.selected = selected;
                const QImage image = paintedRow(*item, state);
                const auto [pill, box] = chipLineArea(image, ToolkitTheme::scheme().background | 0xFF000000u);
                ASSERT_GT(box.width(), 60) << "no chips found";
                ASSERT_LT(box.height(), image.height() / 2);
                EXPECT_GE(glyphContrast(image, box, QColor::fromRgb(pill)), 4.5);
            }
        }
    });
}

// Every line of a task row reads on the row in each of its states, for a dark and a pale seed in
// light and dark: the title as text (4.5:1), and the parent line, the date line and the chips of a
// finished or abandoned row, which keep a faded look, as secondary text (3:1); on an open row
// those read as text. At 30 % of their colour, finished rows read at about 1.2:1 (dates) and 1.9:1
// (titles).
TEST_F(ChipContrastTest, EveryRowStateReadsWithItsFadedLook)
{
    TodoWithCategory item = categorisedTask(QStringLiteral("t3"), QStringLiteral("整理周报材料"));
    item.todo.dateYear = 2025;
    item.todo.dateMonth = 3;
    item.todo.dateDay = 8;
    item.todo.timeHour = 9;
    item.todo.timeMinute = 30;
    item.todo.repeatMode = 1;

    struct State
    {
        const char *name;
        bool complete, abandoned, selected;
    };
    const State states[] { { "open", false, false, false }, { "finished", true, false, false },
        { "abandoned", false, true, false }, { "finished and selected", true, false, true },
        { "open and selected", false, false, true } };
    for (int theme : { 7, 3 }) { // grape (dark seed), mugwort (pale seed)
        const Argb seed = ThemeEntity::all()[static_cast<size_t>(theme)].color;
        QCoro::waitFor(SpUtil::putString(ThemeInfoNotifier::kColorKey, toHexString(seed)));
        for (bool dark : { false, true }) {
            ToolkitTheme::setDataForTests(
                ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
            for (const State &s : states) {
                SCOPED_TRACE(testing::Message() << ThemeEntity::all()[static_cast<size_t>(theme)].name.toStdString()
                                                << (dark ? " dark " : " light ") << s.name);
                TodoWithCategory shown = item;
                shown.todo.complete = s.complete ? 1 : 0;
                shown.todo.deprecated = s.abandoned ? 1 : 0;
                TaskRowPainter::RowState state;
                state.selected = s.selected;
                state.parentTitle = QStringLiteral("季度计划");
                const QImage image = paintedRow(shown, state);
                const ColorScheme &scheme = ToolkitTheme::scheme();
                const QColor row = QColor::fromRgba(
                    s.selected ? ExtraColors::lerpColor(scheme.surface, scheme.primary, 0.10) : scheme.surface);
                const bool faded = s.complete || s.abandoned;
                const double secondary = faded ? 3.0 : 4.5;

                TaskItemOptions options;
                const QRect box = TaskRowPainter::boxRect(image.rect(), options, state);
                const QRect parentLine(box.right() + 1, 1, image.width() - box.right() - 9, box.top() - 1);
                const QRect title(box.right() + 1, box.top(), image.width() - box.right() - 9, box.height());
                const auto [pill, chips] = chipLineArea(image, scheme.background | 0xFF000000u);
                ASSERT_GT(chips.width(), 40) << "no chips found";
                const QRect dateLine(box.left(), box.bottom() + 1, image.width() - 16, chips.top() - box.bottom() - 2);
                EXPECT_GE(glyphContrast(image, title, row), 4.5) << "title";
                EXPECT_GE(glyphContrast(image, parentLine, row), secondary) << "parent line";
                EXPECT_GE(glyphContrast(image, dateLine, row), secondary) << "date line";
                EXPECT_GE(glyphContrast(image, chips, QColor::fromRgb(pill)), secondary) << "chips";
                // The faded look stays: a finished title is quieter than an open one.
                if (faded) {
                    EXPECT_LT(glyphContrast(image, title, row), 12.0) << "title not faded";
                }
            }
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
}

// A category chip in a colour of the user's own, one that does not read on its pill as chosen
// too (a dark purple or blue in dark mode, a pale amber or yellow in light mode), paints its
// text and its 12-pixel icon readable on the pill: the icon's strongest pixel at 3:1, the text at
// 4.5:1 (3:1 on a finished row). The icon read at about 2.6:1 in dark mode, its one-pixel strokes
// half blended with the pill, and the text as chosen at about 3.6:1.
TEST_F(ChipContrastTest, CategoryChipInAUserColourReadsIconAndText)
{
    struct Case
    {
        const char *color;
        bool dark;
    };
    const Case cases[] { { "ff7b61ff", true }, { "ff4f7cf7", true }, { "fff0a020", false }, { "ffffeb3b", false },
        { "ff7b61ff", false } };
    for (const Case &c : cases) {
        ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { c.dark ? 2 : 1, 0 }, c.dark));
        for (bool finished : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.color << (c.dark ? " dark" : " light") << (finished ? " finished" : ""));
            TodoWithCategory item = categorisedTask(QStringLiteral("t4"), QStringLiteral("评审接口设计"));
            item.tagList = QList<Tag> {};
            item.category->color = QString::fromLatin1(c.color);
            item.todo.complete = finished ? 1 : 0;
            const QImage image = paintedRow(item, {});
            const auto [pill, chip] = chipLineArea(image, ToolkitTheme::scheme().background | 0xFF000000u);
            ASSERT_GT(chip.width(), 40) << "no chip found";
            // The icon sits 8 pixels in from the pill's left end, 12 wide; the text starts after
            // 4 more.
            const QRect icon(chip.left() + 6, chip.top(), 16, chip.height());
            const QRect text(chip.left() + 24, chip.top(), chip.width() - 28, chip.height());
            EXPECT_GE(glyphContrast(image, icon, QColor::fromRgb(pill)), 3.0) << "icon";
            EXPECT_GE(glyphContrast(image, text, QColor::fromRgb(pill)), finished ? 3.0 : 4.5) << "text";
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
}

// The batch chips in the title rows of the overdue, finished and abandoned groups
// (「删除｜归档｜顺延」, 「删除｜归档」) read on their pill like the rows' chips, for every colour theme in
// light and dark: painted in their fixed colour, 「删除｜归档」 read at about 2.8:1 in dark mode.
TEST_F(ChipContrastTest, GroupTitleChipsReadOnTheirPill)
{
    const struct
    {
        const char *key;
        const char *title;
    } groups[] { { "task_group_title_expired", "已过期" }, { "task_group_title_completed", "已完成" },
        { "task_group_title_deprecated", "已放弃" } };
    forEveryTheme([&](int theme, bool dark) {
        for (const auto &group : groups) {
            SCOPED_TRACE(testing::Message() << ThemeEntity::all()[static_cast<size_t>(theme)].name.toStdString()
                                            << (dark ? " dark " : " light ") << group.key);
            TaskGroupTitle title;
            title.title = QString::fromUtf8(group.title);
            title.count = 3;
            title.decoration = TaskGroupDecoration::forKey(QString::fromLatin1(group.key));
            QImage image(kRowWidth, 48, QImage::Format_RGB32);
            image.fill(ToolkitTheme::color(ToolkitTheme::scheme().background));
            {
                QPainter p(&image);
                TaskRowPainter::paintGroupTitle(&p, image.rect(), title);
            }
            const QRect button = TaskRowPainter::groupButtonRect(image.rect(), title);
            ASSERT_FALSE(button.isEmpty()) << "no chip";
            // The pill beside its text, clear of the rounded ends.
            const QRgb pill = image.pixel(button.left() + 8, button.center().y());
            EXPECT_GE(glyphContrast(image, button.adjusted(10, 0, -10, 0), QColor::fromRgb(pill)), 4.5);
        }
    });
}

// The back arrow of a side page reads at 3:1 on its button in dark and light mode, as it stands
// and while pressed: drawn at 70 % of the text colour with one-pixel strokes, it read at about
// 2.5:1 in dark mode.
TEST_F(ChipContrastTest, BackArrowReadsOnItsButton)
{
    for (bool dark : { false, true }) {
        const ThemeData theme = ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, 0 }, dark);
        ToolkitTheme::setDataForTests(theme);
        // The pressed button is the style's, in the application's palette.
        QApplication::setPalette(ThemeController::paletteFor(theme.scheme, theme.paint));
        SidePageTitleBar bar(QStringLiteral("回收站"));
        bar.resize(360, 56);
        bar.show();
        auto *back = bar.findChild<QToolButton *>(QStringLiteral("pageBack"));
        ASSERT_TRUE(back);
        ASSERT_TRUE(QTest::qWaitFor([&] { return back->isVisible(); }));
        for (bool down : { false, true }) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << (down ? " pressed" : ""));
            back->setDown(down);
            // Painted on the page's surface, as the page shows it.
            QImage image(back->size(), QImage::Format_RGB32);
            image.fill(ToolkitTheme::color(ToolkitTheme::scheme().surface));
            back->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QRgb under = image.pixel(image.width() / 2, 3);
            const QRect arrow = image.rect().adjusted(8, 8, -8, -8);
            EXPECT_GE(glyphContrast(image, arrow, QColor::fromRgb(under)), 3.0);
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
    QApplication::setPalette(QPalette());
}
