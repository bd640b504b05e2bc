#pragma once

#include "ui/lists/MemoNoteRowDelegate.h"
#include "ui/lists/MemoNoteSectionModel.h"
#include "ui/lists/TaskItemOptions.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

namespace tarnwick {

class TaskRowInput;

// The list of the memo tab, the note tab and search: a MemoNoteSectionModel painted by a
// MemoNoteRowDelegate in the toolkit's list, with the rows' behaviour: a click on a section
// title opens or closes the section (its flag in titleExpandedProvider, kept across restarts),
// a click on an item opens it for detail, a right click shows the item's menu.
class MemoNoteListView : public ProxyDropableReorderableListView
{
    Q_OBJECT
public:
    explicit MemoNoteListView(MemoNoteRowDelegate::Options options, QWidget *parent = nullptr);

    MemoNoteSectionModel *sectionModel() const { return m_model; }
    MemoNoteRowDelegate *rowDelegate() const { return m_delegate; }
    // Rows of the trash: no menu.
    void setInDeletedPage(bool inDeletedPage) { m_inDeletedPage = inDeletedPage; }
    // Tasks among the items become task rows (search): painted, opened, completed, swiped and
    // offered their menu as in the task list, and unfolding their sub-tasks when `options`
    // shows them.
    void showTaskRows(const TaskItemOptions &options);
    // The task rows' input; none until task rows are shown.
    TaskRowInput *taskInput() const { return m_taskInput; }

    // The footer "~~~到底啦~~~" of the lists.
    static QWidget *makeFooter(QWidget *parent);

    // What a click or a right click on row `row` does (the view's mouse handling calls these).
    void activateRow(int row);
    void showRowMenu(int row, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MemoNoteSectionModel *m_model;
    MemoNoteRowDelegate *m_delegate;
    bool m_inDeletedPage = false;
    TaskRowInput *m_taskInput = nullptr;
};

} // namespace tarnwick
