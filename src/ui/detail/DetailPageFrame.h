#pragma once

#include "core/model/TodoWithCategory.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace tarnwick {

class DetailItemWatch;
class TextButton;

// What the three detail pages share around their content: the loading, empty and error states
// of the open item, and the app bar with the close (on a small window: back) and full-screen
// buttons at its ends. Escape and the mouse's back button step back while the page is what the
// window shows on top, as a route of its own or beside the list.
class DetailPageFrame : public QObject
{
    Q_OBJECT
public:
    // Lays `owner` out as the states and the page; `emptyText` is the hint when nothing is open.
    DetailPageFrame(QWidget *owner, const QString &emptyText);

    // The column of the page itself, where the app bar and the body go.
    QVBoxLayout *column() const { return m_column; }
    QWidget *page() const { return m_page; }
    // Adds the app bar (close or back at the left, full-screen at the right) and returns the row the
    // page adds its own buttons to; finishAppBar adds the window buttons after them.
    QHBoxLayout *addAppBar();
    void finishAppBar(QHBoxLayout *bar);
    static TextButton *barButton(const QString &text, const QString &tooltip, QWidget *parent = nullptr);

    // Shows the state of the watched item; true when the page shows `item` (set to the newest
    // record). While the next item loads the last one stays, so the page does not flicker.
    bool present(const DetailItemWatch &watch, std::optional<TodoWithCategory> &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateChrome();
    // Watches the keys that reach the window the page is shown in.
    void followWindow();
    bool takesBackRequests() const;
    QWidget *m_owner;
    QPointer<QWidget> m_window;
    QStackedLayout *m_stack;
    QWidget *m_empty;
    QLabel *m_error;
    QWidget *m_page;
    QVBoxLayout *m_column;
    QAbstractButton *m_back = nullptr;
    QAbstractButton *m_close = nullptr;
    QAbstractButton *m_fullScreen = nullptr;
};

} // namespace tarnwick
