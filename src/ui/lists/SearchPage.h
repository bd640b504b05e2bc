#pragma once

#include <QWidget>

class QLineEdit;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tarnwick {

class MemoNoteListView;
class MemoNoteStateStack;

// Finds tasks, memos and notes whose title or content contains the typed text, live on every
// keystroke, and shows the hits in sections "待办", "小记", "笔记" (each opens and closes, and
// stays so across searches and restarts). The title bar is the search field, a clear button
// while there is text, and the window's caption buttons; dragging the bar moves the window.
class SearchPage : public QWidget
{
    Q_OBJECT
public:
    explicit SearchPage(QWidget *parent = nullptr);
    // Leaving the page (going back) empties the search text.
    ~SearchPage() override;

    QLineEdit *field() const { return m_field; }
    QAbstractButton *clearButton() const { return m_clear; }
    MemoNoteListView *listView() const { return m_list; }
    MemoNoteStateStack *states() const { return m_states; }
    // Whether the clear button is shown (or fading in).
    bool clearShown() const { return m_clearShown; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void setClearShown(bool shown);

    QWidget *m_bar;
    QLineEdit *m_field;
    QAbstractButton *m_clear;
    QGraphicsOpacityEffect *m_clearOpacity;
    QVariantAnimation *m_clearFade;
    bool m_clearShown = false;
    MemoNoteListView *m_list;
    MemoNoteStateStack *m_states;
    bool m_focused = false;
};

} // namespace tarnwick
