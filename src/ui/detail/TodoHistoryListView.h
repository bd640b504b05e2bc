#pragma once

#include "core/model/Todo.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace tarnwick {

class TodoHistoryListEntry;
struct TodoHistoryRecord;

// The change history of one task, memo or note: a card per version the server keeps, newest
// first, with who saved it, when, from which device, and what it changed against the version
// before; tapping a card offers to restore that version. Server text is shown as plain text;
// pictures load under the address rule.
class TodoHistoryListView : public QWidget
{
    Q_OBJECT
public:
    explicit TodoHistoryListView(Todo todo, QWidget *parent = nullptr);
    ~TodoHistoryListView() override;

    // The sheet titled "历史记录" holding the history of `todo`.
    static void showSheet(QWidget *context, const Todo &todo);

    bool restoring() const { return m_restoring; }

private:
    void rebuild();
    void confirmRestore(const TodoHistoryRecord &record, const QString &timeText);
    void setRestoring(bool restoring);
    friend class TodoHistoryRestoreRun;

    Todo m_todo;
    std::shared_ptr<TodoHistoryListEntry> m_entry;
    QVBoxLayout *m_column;
    bool m_restoring = false;
};

} // namespace tarnwick
