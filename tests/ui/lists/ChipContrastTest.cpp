#include "../../core/shell/ShellTestSupport.h"

#include "common/PixelContrast.h"
#include "core/base/SpUtil.h"
#include "core/shell/ThemeInfo.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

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
    TodoWithCategory categorised;
    categorised.todo.todoIndexId = QStringLiteral("t2");
    categorised.todo.title = QStringLiteral("写周报");
    categorised.todo.categoryIndexId = QStringLiteral("c1");
    categorised.category = CategoryEntity {};
    categorised.category->categoryIndexId = QStringLiteral("c1");
    categorised.category->title = QStringLiteral("工作");
    Tag tag;
    tag.tagIndexId = QStringLiteral("g1");
    tag.title = QStringLiteral("紧急");
    categorised.tagList = QList<Tag> { tag };

    for (int theme = 0; theme < 14; ++theme) {
        const Argb seed = ThemeEntity::all()[static_cast<size_t>(theme)].color;
        QCoro::waitFor(SpUtil::putString(ThemeInfoNotifier::kColorKey, toHexString(seed)));
        for (bool dark : { false, true }) {
            ToolkitTheme::setDataForTests(
                ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
            for (const TodoWithCategory *item : { &inbox, &categorised }) {
                for (bool selected : { false, true }) {
                    SCOPED_TRACE(testing::Message()
                        << ThemeEntity::all()[static_cast<size_t>(theme)].name.toStdString()
                        << (dark ? " dark " : " light ") << item->todo.title.toStdString()
                        << (selected ? " selected" : ""));
                    TaskRowPainter::RowState state;
                    state.selected = selected;
                    const QImage image = paintedRow(*item, state);
                    const auto [pill, box]
                        = chipLineArea(image, ToolkitTheme::scheme().background | 0xFF000000u);
                    ASSERT_GT(box.width(), 60) << "no chips found";
                    ASSERT_LT(box.height(), image.height() / 2);
                    EXPECT_GE(glyphContrast(image, box, QColor::fromRgb(pill)), 4.5);
                }
            }
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
}
