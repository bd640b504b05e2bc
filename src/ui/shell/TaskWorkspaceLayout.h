#pragma once

#include "core/shell/TaskColumnsLayout.h"

#include <QWidget>

namespace tarnwick {

// The list page on wider windows: side pane, lists and, on large windows, the detail, side by
// side with draggable dividers. On small windows only the lists show.
class TaskWorkspaceLayout : public QWidget
{
    Q_OBJECT
public:
    TaskWorkspaceLayout(QWidget *sidePane, QWidget *listPage, QWidget *detailPage, QWidget *parent = nullptr);

    // Which form to lay out: nothing = small (lists only).
    void setForm(std::optional<TaskWorkspaceSize> size, bool sideWanted, bool itemOpen, bool detailFullScreen);
    const TaskColumns &columns() const { return m_columns; }
    QWidget *sideDivider() const { return m_sideDivider; }
    QWidget *detailDivider() const { return m_detailDivider; }
    // Where the list column starts: right of the side pane and its divider when they show.
    int listLeft() const { return m_list->isVisibleTo(this) ? m_list->x() : 0; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void dragSide(double dx);
    void dragDetail(double dx);

    QWidget *m_side;
    QWidget *m_list;
    QWidget *m_detail;
    QWidget *m_sideDivider;
    QWidget *m_detailDivider;
    std::optional<TaskWorkspaceSize> m_size;
    bool m_sideWanted = true;
    bool m_itemOpen = false;
    bool m_detailFullScreen = false;
    TaskColumns m_columns;
    bool m_correctionQueued = false;
};

} // namespace tarnwick
