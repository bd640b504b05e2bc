#pragma once

#include "core/model/TodoWithCategory.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QAbstractButton;
class QToolButton;

namespace tarnwick {

class AnchorController;
class DetailAssigneeChip;
class DetailEditorState;
class DetailFloatingBottomWidget;
class DetailItemWatch;
class DetailPageFrame;
class DetailTitleEdit;
class RichTextEdit;
class SubTaskSection;
class TextButton;

// The detail page of a task or a note: title, rich-text content, the bottom area and the
// page's actions. It shows the item on top of the open-item stack and follows it live. A task
// adds the parent row, the header row (completion, date, category, importance) and its
// sub-tasks; a note adds its category chip.
class RichDetailPage : public QWidget
{
    Q_OBJECT
public:
    RichDetailPage(bool task, QWidget *parent = nullptr);
    ~RichDetailPage() override;

    DetailTitleEdit *titleEdit() const { return m_title; }
    RichTextEdit *contentEdit() const { return m_content; }
    DetailEditorState *editorState() const { return m_state; }
    DetailFloatingBottomWidget *bottom() const { return m_bottom; }
    const std::optional<TodoWithCategory> &item() const { return m_item; }

    // The page's actions (the app bar's buttons and the sheets call these).
    void addSubImages();
    void insertImagesIntoContent();
    void changeTags();
    void showMoreSheet();
    void addSubTask();
    // "仅创建者可修改指派" for anyone but the owner; otherwise the member picker of the shared root.
    void assign();

    DetailAssigneeChip *assigneeChip() const { return m_assignee; }
    QToolButton *importanceButton() const { return m_importance; }
    // The colour and the label of an importance level (clamped into 0..2), as the lists show it.
    static QColor importanceColor(qint64 level);
    static QString importanceLabel(qint64 level);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followCurrent();
    void render();
    void renderHeader(const TodoWithCategory &item);
    // The row that leads to the parent task: its title while it exists, or the failure to read it.
    void renderParent();
    void toggleComplete();
    QWidget *importanceList();
    void paintImportance();
    void updateAssignee();
    void changeCategory();
    void buildAppBar();

    bool m_task;
    DetailItemWatch *m_watch;
    std::optional<TodoWithCategory> m_item;
    DetailPageFrame *m_frame;
    QWidget *m_sampleBanner = nullptr;
    TextButton *m_parentRow = nullptr;
    DetailItemWatch *m_parentWatch = nullptr;
    DetailTitleEdit *m_title;
    QWidget *m_headerRow = nullptr;
    TextButton *m_box = nullptr;
    TextButton *m_date = nullptr;
    QLabel *m_reminderMark = nullptr;
    QLabel *m_repeatMark = nullptr;
    TextButton *m_category;
    QToolButton *m_importance = nullptr;
    AnchorController *m_importancePopup = nullptr;
    DetailAssigneeChip *m_assignee = nullptr;
    // The root category of the task's category, looked up whenever the category changes (empty
    // until known, and for the inbox); m_rootFor is the category it was looked up for.
    std::optional<QString> m_rootFor;
    QString m_rootCategoryId;
    RichTextEdit *m_content;
    QWidget *m_body = nullptr;
    SubTaskSection *m_subTasks = nullptr;
    DetailFloatingBottomWidget *m_bottom;
    DetailEditorState *m_state;
    bool m_completing = false;
};

} // namespace tarnwick
