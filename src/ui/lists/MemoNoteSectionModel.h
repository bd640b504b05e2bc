#pragma once

#include "core/lists/CompletionOverrides.h"
#include "core/lists/SubTaskRows.h"
#include "core/lists/TaskRowAccess.h"
#include "core/model/CoreDataType.h"
#include "core/model/TodoWithCategory.h"

#include <QAbstractListModel>

#include <functional>
#include <memory>

namespace tarnwick {

class SubTodoListControllers;

// The flat rows of a list made of titled sections of items (memos by day, search hits by type,
// the days of a side page) or of one untitled section (the note tab): a title row per titled
// section, then its items when the section is expanded. Each row carries its key
// (ProxyDropableReorderableListView's key role): the section key for a title, the item's
// todoIndexId for an item.
//
// Tasks among the items are task rows: the model answers the task row painter's and input's
// questions (the row kind and the last row of a section, TaskListModel's roles, and
// TaskRowAccess), shows a completion under way at once and, once sub-tasks are switched on,
// follows each expanded task with its shown sub-tasks, one level deeper.
//
// A new value replaces every row (a model reset); the rows refer into the sections held here.
class MemoNoteSectionModel : public QAbstractListModel, public TaskRowAccess
{
    Q_OBJECT
public:
    struct Section
    {
        // The expanded-flag key of the section ("memo_…", "search_…"); empty for an untitled
        // section, which has no title row and is always expanded.
        QString key;
        QString title;
        // What the items are (search sections); the item's own `type` decides how it is drawn.
        CoreDataType type = CoreDataType::todo;
        QList<TodoWithCategory> todos;
    };
    struct Row
    {
        int section = 0;
        // -1 for the title row; for a sub-task row, the item it stands under.
        int index = -1;
        // A sub-task row: its place in the shown sub-tasks; -1 for the section's own rows.
        int sub = -1;
    };
    using Expanded = std::function<bool(const QString &key)>;

    explicit MemoNoteSectionModel(QObject *parent = nullptr);
    ~MemoNoteSectionModel() override;

    void setSections(QList<Section> sections);
    // Which titled sections show their items; all when unset.
    void setExpanded(Expanded expanded);
    // Builds the rows again (after an expanded flag changed).
    void refresh();
    // Expanded tasks show their live sub-tasks under them, from these controllers.
    void showSubTasks(SubTodoListControllers &controllers);

    // The sections as shown: completions under way in their new state.
    const QList<Section> &sections() const { return m_sections; }
    const Row &row(int r) const { return m_rows[r]; }
    const Section &sectionOf(int r) const { return m_sections[m_rows[r].section]; }
    bool isTitle(int r) const { return m_rows[r].index < 0; }
    // The item of an item row (a sub-task for a sub-task row); nullptr for a title row or out
    // of range.
    const TodoWithCategory *item(int r) const;
    // The card's rounded bottom: the section's last item, or the last sub-task shown under it.
    bool isLastOfSection(int r) const;
    bool isExpanded(const QString &key) const { return key.isEmpty() || !m_expanded || m_expanded(key); }

    // The task of a task row; none for title, memo and note rows.
    const TodoWithCategory *taskAt(int row) const override;
    // The task, memo or note of an item row (as `item`).
    const TodoWithCategory *itemAt(int row) const override { return item(row); }
    // Completes an open task or reopens a completed one, shown at once.
    QCoro::Task<void> toggleComplete(QString todoIndexId) override;
    SubTaskShape subTasksAt(int row) const override;
    void toggleSubTasks(int row) override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void rebuild();
    QList<Row> buildRows();

    QList<Section> m_delivered;
    QList<Section> m_sections;
    QList<Row> m_rows;
    Expanded m_expanded;
    CompletionOverrides m_completing;
    // None until sub-tasks are switched on.
    std::unique_ptr<SubTaskRows> m_subs;
    QList<SubTaskRows::Row> m_subRows;
};

} // namespace tarnwick
