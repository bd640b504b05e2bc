#pragma once

#include "ui/lists/MemoNoteRowDelegate.h"
#include "ui/lists/MemoNoteSectionModel.h"
#include "ui/lists/TaskItemOptions.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QRect>

namespace tarnwick {

class TaskRowInput;

// The list of the memo tab, the note tab and search: a MemoNoteSectionModel painted by a
// MemoNoteRowDelegate in the toolkit's list, with the rows' behaviour: a click on a section
// title opens or closes the section (its flag in titleExpandedProvider, kept across restarts),
// a click on an item opens it for detail, a right click shows the item's menu, and a sideways
// drag uncovers the item's swipe panes. Tasks among the items (search) are task rows: painted,
// opened, completed, swiped and offered their menu as in the task list, with `taskOptions`.
class MemoNoteListView : public ProxyDropableReorderableListView
{
    Q_OBJECT
public:
    explicit MemoNoteListView(MemoNoteRowDelegate::Options options, const TaskItemOptions &taskOptions = {},
        QWidget *parent = nullptr);

    MemoNoteSectionModel *sectionModel() const { return m_model; }
    MemoNoteRowDelegate *rowDelegate() const { return m_delegate; }
    // Task rows unfold their live sub-tasks when the task options show them.
    void showSubTasks();
    // The rows' input (clicks, menus, keys, swipe panes).
    TaskRowInput *taskInput() const { return m_input; }

    // The footer "~~~到底啦~~~" of the lists.
    static QWidget *makeFooter(QWidget *parent);

    // What a click or a right click on row `row` does (the rows' input calls these); a click
    // opens an item out of its row (`origin`, on the screen) on a small window.
    void activateRow(int row, const QRect &origin = {});
    void showRowMenu(int row, const QPoint &globalPos);

private:
    MemoNoteSectionModel *m_model;
    MemoNoteRowDelegate *m_delegate;
    TaskRowInput *m_input = nullptr;
};

} // namespace tarnwick
