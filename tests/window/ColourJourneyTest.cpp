#include "RealWindow.h"

#include "ScreenshotRegistry.h"

#include "common/PixelContrast.h"
#include "core/base/SpUtil.h"
#include "core/db/CoreDataDao.h"
#include "core/lists/TaskListModel.h"
#include "core/shell/ThemeInfo.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/lists/SearchPage.h"
#include "ui/lists/TaskLeftSliderItemWidget.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;
using tarnwick::shots::setDarkMode;

namespace {

// The colour theme `name` in light or dark mode, written into the profile before the start as
// the theme settings write it.
std::function<void()> themeSetting(const QString &name, bool dark)
{
    return [name, dark] {
        const auto &themes = ThemeEntity::all();
        const auto it = std::find_if(
            themes.begin(), themes.end(), [&](const ThemeEntity &t) { return t.name == name; });
        ASSERT_NE(it, themes.end()) << name.toStdString();
        QCoro::waitFor(SpUtil::putInt(ThemeInfoNotifier::kIndexKey, static_cast<int>(it - themes.begin())));
        QCoro::waitFor(SpUtil::putString(ThemeInfoNotifier::kColorKey, toHexString(it->color)));
        QCoro::waitFor(SpUtil::putInt(ThemeInfoNotifier::kModeKey, dark ? 2 : 1));
    };
}

// The X screen's picture of `widget` (and `margin` pixels around it), with the pointer moved off
// it so no hover tints it, once no page fade lies over it: a fade that stalls under load leaves
// two equal pictures of a page still half covered.
QImage screenOf(const QWidget *widget, int margin = 0)
{
    const QList<FadeIndexedStack *> stacks = widget->window()->findChildren<FadeIndexedStack *>();
    EXPECT_TRUE(waitUntil([&] {
        return std::none_of(stacks.begin(), stacks.end(), [](const FadeIndexedStack *s) { return s->isFading(); });
    })) << "a page fade did not end";
    const QRect area = globalRect(widget).adjusted(-margin, -margin, margin, margin);
    if (area.contains(QCursor::pos())) {
        moveMouse(area.bottomRight() + QPoint(40, 40));
    }
    return grabSteadyScreen(area);
}

// Text where the user reads it on screen reaches 4.5:1 against what it lies on: the glyph pixel
// farthest from the background colour, the ink once anti-aliasing is set aside.
void expectReadable(const QImage &picture, const QRect &area, const QColor &background, const QString &what)
{
    const double contrast = glyphContrast(picture, area, background);
    EXPECT_GE(contrast, 4.5) << what.toStdString() << " reads at " << contrast << ":1 on "
                             << background.name().toStdString() << "; picture "
                             << keepPicture(picture, what).toStdString();
}

// The task rows' chips, the side panel's selected entry and the open task's category chip read
// on the screen of the window started in the current theme.
void expectMainViewsReadable(MainWindow *window)
{
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);

    // The chips line of every row that shows one.
    QAbstractItemView *rows = list->list()->rowsView();
    const QImage listPicture = screenOf(rows->viewport());
    // The page around the rows' cards.
    const QRgb page = ToolkitTheme::color(ToolkitTheme::scheme().background).rgb();
    int chipRows = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (!list->model()->taskAt(row)) {
            continue;
        }
        const QRect rect
            = rows->visualRect(list->model()->index(row, 0)).intersected(rows->viewport()->rect());
        if (rect.height() < 20) {
            continue;
        }
        const QImage rowPicture = listPicture.copy(rect);
        const auto [pill, box] = chipLineArea(rowPicture, page);
        if (box.width() < 20) {
            continue;
        }
        ++chipRows;
        expectReadable(rowPicture, box, QColor::fromRgb(pill),
            QStringLiteral("row-chips-") + list->model()->taskAt(row)->todo.title.left(8));
    }
    EXPECT_GT(chipRows, 0) << "no task row shows chips; picture "
                           << keepPicture(listPicture, QStringLiteral("rows")).toStdString();

    // The side panel's selected entry, on its highlight.
    auto *panel = findShown<TaskLeftSliderWidget>(window);
    ASSERT_NE(panel, nullptr);
    TaskLeftSliderItemWidget *selected = nullptr;
    for (TaskLeftSliderItemWidget *entry : panel->findChildren<TaskLeftSliderItemWidget *>()) {
        if (entry->isVisible() && entry->isSelected()) {
            selected = entry;
        }
    }
    ASSERT_NE(selected, nullptr) << "no side panel entry is selected";
    const QImage entryPicture = screenOf(selected);
    expectReadable(
        entryPicture, entryPicture.rect(), census(entryPicture).dominant, QStringLiteral("selected-entry"));

    // The category chip of an open task, on the detail's surface.
    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    QAbstractButton *chip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        chip = findShown<QAbstractButton>(detail, QStringLiteral("category_chip"));
        return chip && !chip->text().isEmpty();
    })) << "the open task shows no category chip";
    const QImage chipPicture = screenOf(chip);
    // The ends of the rounded press highlight aside.
    const int end = chipPicture.height() / 2;
    expectReadable(chipPicture, chipPicture.rect().adjusted(end, 0, -end, 0), census(chipPicture).dominant,
        QStringLiteral("category-chip"));
}

// An icon reads as an icon (3:1) against the surface around it on screen.
void expectIconVisible(const QWidget *icon, const QString &what)
{
    const QImage picture = screenOf(icon, 2);
    const IconInk found = iconInk(picture, picture.rect().adjusted(2, 2, -2, -2));
    EXPECT_GE(found.contrast, 3.0) << what.toStdString() << " paints "
                                   << QColor(found.ink).name().toStdString() << " on "
                                   << QColor(found.surface).name().toStdString() << " (" << found.contrast
                                   << ":1); picture " << keepPicture(picture, what).toStdString();
}

// The repeat mark of a task's header (half the text colour) and the search field's clear
// button stand out from the surfaces they lie on; the clear button also after the mode was
// switched while it shows (as it is when the mode follows the system's).
void expectQuietIconsVisible(MainWindow *window, bool dark)
{
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);
    const int row = rowOfTask(list->model());
    ASSERT_GE(row, 0);
    Todo repeating = list->model()->taskAt(row)->todo;
    repeating.repeatMode = 1;
    QCoro::waitFor(CoreDataDao::instance().update(repeating, true));
    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    QWidget *repeatMark = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (repeatMark = findShown<QLabel>(detail, QStringLiteral("repeat_mark")));
    })) << "the repeating task shows no repeat mark";
    expectIconVisible(repeatMark, QStringLiteral("repeat-mark"));

    auto *close = findShown<QAbstractButton>(detail, QStringLiteral("detail_close"));
    ASSERT_NE(close, nullptr);
    click(close);
    ASSERT_TRUE(waitUntil([&] { return !findShown<TaskDetailPage>(window); })) << "the task did not close";

    Navigator::root()->pushNamed(QStringLiteral("searchpage"));
    SearchPage *search = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        search = findShown<SearchPage>(window);
        return search && search->findChild<QLineEdit *>(QStringLiteral("searchField"))->hasFocus();
    })) << "the search page did not open with the caret in its field";
    typeText(QStringLiteral("ab"));
    QWidget *clear = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        clear = findShown<QWidget>(search, QStringLiteral("searchClear"));
        const auto *fade = clear ? qobject_cast<QGraphicsOpacityEffect *>(clear->graphicsEffect()) : nullptr;
        return fade && fade->opacity() == 1.0;
    })) << "the clear button did not come up";
    expectIconVisible(clear, QStringLiteral("search-clear"));
    setDarkMode(!dark);
    // A picture of the window in the old mode lies over it while it fades out.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QLabel *> labels = window->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        return std::none_of(labels.begin(), labels.end(), [&](const QLabel *l) {
            return l->isVisible() && l->geometry() == window->rect() && l->graphicsEffect();
        });
    })) << "the change of mode did not end";
    expectIconVisible(clear, QStringLiteral("search-clear-switched"));
}

} // namespace

// The darkest seed in dark mode: chips, the selected entry and the category chip read on screen,
// and the quiet icons show (also once switched to light).
TEST(ColourJourney, GrapeInDarkModeReadsOnScreen)
{
    MainWindow *window = startWindow({ .returning = true,
        .size = QSize(1400, 900),
        .prepareProfile = themeSetting(QStringLiteral("葡萄紫"), true) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    expectMainViewsReadable(window);
    expectQuietIconsVisible(window, true);
}

// The palest seed in light mode: the same (the quiet icons also once switched to dark).
TEST(ColourJourney, MugwortInLightModeReadsOnScreen)
{
    MainWindow *window = startWindow({ .returning = true,
        .size = QSize(1400, 900),
        .prepareProfile = themeSetting(QStringLiteral("艾绿"), false) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    expectMainViewsReadable(window);
    expectQuietIconsVisible(window, false);
}
