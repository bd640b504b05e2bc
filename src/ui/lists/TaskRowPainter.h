#pragma once

#include "core/model/TodoWithCategory.h"
#include "ui/lists/TaskItemOptions.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace tarnwick {

// The decorations of a group's title row by group key: icon, batch button.
struct TaskGroupDecoration
{
    QString icon;       // icon name, empty for none
    QColor iconColor;
    QString buttonText; // empty: no batch button
    QColor buttonColor;
    enum Batch { none, overdue, done } batch = none;

    static TaskGroupDecoration forKey(const QString &groupKey);
};

// What a group's title row shows.
struct TaskGroupTitle
{
    QString title;
    int count = 0;
    bool expanded = true;
    TaskGroupDecoration decoration;
};

// Draws task rows and group title rows for the list delegates; the same geometry answers where
// a press landed. Rows are painted, never built from widgets, so long lists stay cheap.
class TaskRowPainter
{
public:
    // Everything a task row needs beyond the task.
    struct RowState
    {
        bool isLast = false;
        bool selected = false;
        bool hovered = false;
        // The parent task's title; empty: no parent line.
        QString parentTitle;
        // The row stands on the task list page, where pinned tasks have a group of their own.
        bool onListPage = true;
        // The pin mark's opacity while it fades in or out; none: shown or not as `showsPin` says.
        std::optional<double> pinOpacity;
        // Sub-task depth: each level moves the row 24 to the trailing side.
        int level = 0;
        // The expand arrow is turned while expanded.
        bool expanded = false;
        // How far the arrow has turned towards `expanded` (0 to 1; 1 at rest).
        double arrowProgress = 1.0;
        // The sub-tasks shown under the row (0: none shown) and how many are completed.
        int subCount = 0;
        int subCompleted = 0;
        // Who the task is assigned to, as the members name them (empty: "@" and the user id),
        // and the member's picture (null: the person icon).
        QString assigneeName;
        QPixmap assigneeAvatar;
    };

    // Settings the content reads (global settings store), read once per paint pass.
    struct ContentSettings
    {
        bool showContent = true;
        int titleMaxLines = 1;
        int contentMaxLines = 2;
        qint64 timeDisplayMode = 0;
        static ContentSettings current();
    };

    static int taskRowHeight(const TodoWithCategory &item, const TaskItemOptions &options, const RowState &state,
        const ContentSettings &settings, int width);
    static void paintTask(QPainter *p, const QRect &rect, const TodoWithCategory &item, const TaskItemOptions &options,
        const RowState &state, const ContentSettings &settings);
    // Whether the row shows the pin mark: a pinned task away from the task list page.
    static bool showsPin(const Todo &todo, const RowState &state) { return todo.top == 1 && !state.onListPage; }
    // The completion box of a row drawn in `rect`.
    static QRect boxRect(const QRect &rect, const TaskItemOptions &options, const RowState &state);
    // The completion box alone (empty, ticked, or the give-up, archive, later or focus mark),
    // for rows painted outside the lists.
    static void paintCompletionBox(QPainter *p, const QRect &rect, const Todo &todo,
        const TaskItemOptions &options, const QColor &color);
    // The expand arrow's button of a row drawn in `rect`; empty when the row has none.
    static QRect expandRect(
        const QRect &rect, const TodoWithCategory &item, const TaskItemOptions &options, const RowState &state);
    static constexpr int kLevelIndent = 24;

    // The title row: 16 of space above a bar of 40.
    static constexpr int kTitleRowHeight = 56;
    static void paintGroupTitle(QPainter *p, const QRect &rect, const TaskGroupTitle &title);
    // The batch button of a title row drawn in `rect`; empty when it has none.
    static QRect groupButtonRect(const QRect &rect, const TaskGroupTitle &title);

    // The chips of category, assignee and tags of a row drawn in `rect`, as they wrap: 4 apart
    // in both directions. Empty when the row has no chip line.
    static QList<QRect> chipRects(const QRect &rect, const TodoWithCategory &item, const TaskItemOptions &options,
        const RowState &state, const ContentSettings &settings);

    // The sub-task count of the date line: completed "/" shown.
    static QString subTaskCountText(const RowState &state);
    // The importance colour of a level (held within 0 and 2).
    static QColor importanceColor(qint64 level);
    // The description line's text: the plain text of the rich-text content.
    static QString plainContent(const Todo &todo);
    // The date text of the date line; empty when none is shown.
    static QString dateText(const Todo &todo, const TaskItemOptions &options, qint64 timeDisplayMode);
};

} // namespace tarnwick
