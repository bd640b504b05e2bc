#pragma once

#include <QPointer>
#include <QWidget>

namespace tarnwick {

class MemoNoteListView;
class MemoNoteStateStack;

// The note tab: the notes of the selected category or tag, pinned ones first, one card each,
// under the category path header. In the manual order a note can be moved by its row actions
// (start, up, down, end) outside the pinned run.
class NotePage : public QWidget
{
    Q_OBJECT
public:
    explicit NotePage(QWidget *parent = nullptr);

    MemoNoteListView *listView() const { return m_list; }
    MemoNoteStateStack *states() const { return m_states; }
    // A move request of the list: `to` counts places before the note is taken out.
    void onReorder(int from, int to);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void applyLayout();
    bool showsHeader() const;
    QWidget *makeHeader() const;

    MemoNoteListView *m_list;
    MemoNoteStateStack *m_states;
    bool m_compact = false;
};

} // namespace tarnwick
