#pragma once

#include "core/lists/TodoListGroup.h"

#include <QWidget>

namespace tarnwick {

class MemoNoteListView;
class MemoNoteStateStack;

// The memo tab: every live memo as cards grouped by the day it was created, newest first, each
// day under a title with its count that opens and closes the day (remembered per day).
class MemoPage : public QWidget
{
    Q_OBJECT
public:
    explicit MemoPage(QWidget *parent = nullptr);

    // The expanded-flag key of a day: "memo_" and the day's local midnight as
    // "yyyy-MM-dd 00:00:00.000".
    static QString groupKey(QDate day);
    // The title of a day: its date without time and the relative day word.
    static QString groupTitle(QDate day);

    MemoNoteListView *listView() const { return m_list; }
    MemoNoteStateStack *states() const { return m_states; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void applyInsets();

    MemoNoteListView *m_list;
    MemoNoteStateStack *m_states;
};

} // namespace tarnwick
