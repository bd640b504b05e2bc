#pragma once

#include "ui/toolkit/RowAnimations.h"

#include <QStyledItemDelegate>

namespace tarnwick {

class MemoNoteSectionModel;
class TaskItemDelegate;
struct TodoWithCategory;

// Paints the rows of a MemoNoteSectionModel: section titles (a bar with the title, the count
// and an arrow that turns down over 300 ms as the section opens), memo rows (MemoItemWidget) and
// note rows (NoteItemWidget) as cards, and the tasks among search hits, with their sub-tasks,
// as the task list paints them.
class MemoNoteRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Options
    {
        // Note rows: the category chip, and separate cards (rounded all round, a gap above)
        // instead of the rows of a section card.
        bool showCategory = true;
        bool separateNoteCards = false;
        // Space above each separate card (16, 8 on compact windows).
        int cardGap = 16;
        // Section titles carry an icon of the section's type (search).
        bool titleIcons = false;
    };

    MemoNoteRowDelegate(MemoNoteSectionModel *model, Options options, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setOptions(Options options) { m_options = options; }
    const Options &options() const { return m_options; }
    // The painter of the task rows (owned here); none: the list holds no tasks.
    void setTaskDelegate(TaskItemDelegate *tasks);
    TaskItemDelegate *taskDelegate() const { return m_tasks; }

    // The texts a row shows, for tests and assistive technology.
    static QString createdLine(const TodoWithCategory &item);
    static QString noteText(const TodoWithCategory &item);

    // By section key: title arrows turning. By todoIndexId: note pin marks fading over 500 ms.
    const RowAnimations &titleArrows() const { return m_titleArrows; }
    const RowAnimations &pinFades() const { return m_pins; }

protected:
    // Section titles' arrows turning, for a subclass that draws its own titles too.
    mutable RowAnimations m_titleArrows { 300 };

private:
    MemoNoteSectionModel *m_model;
    Options m_options;
    TaskItemDelegate *m_tasks = nullptr;
    mutable RowAnimations m_pins { 500 };
};

} // namespace tarnwick
