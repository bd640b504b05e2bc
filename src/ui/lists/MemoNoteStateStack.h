#pragma once

#include <QPointer>
#include <QStackedWidget>

namespace tarnwick {

// What a list page shows by the state of its stream: a loading indicator, the error view with
// the error's text, the empty view, or the list. The error and empty views are made afresh with
// their texts; the list stays, so its scroll position survives new values.
class MemoNoteStateStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit MemoNoteStateStack(QWidget *list, QWidget *parent = nullptr);

    void showLoading();
    // Shows the error, or loading while there is no value; true when there is a value to show.
    bool showWaiting(const QString &error, bool hasValue);
    // `errorText` as the error view shows it.
    void showError(const QString &errorText);
    // The empty view with `title`, with `header` (the view takes it) above it when given.
    void showEmpty(const QString &title, QWidget *header = nullptr);
    void showList();

    QWidget *list() const { return m_list; }
    // The page shown now: "loading", "error", "empty" or "list" (tests).
    QString state() const;

private:
    void replace(QPointer<QWidget> &slot, QWidget *widget);

    QWidget *m_loading;
    QWidget *m_list;
    QPointer<QWidget> m_error;
    QPointer<QWidget> m_empty;
};

} // namespace tarnwick
