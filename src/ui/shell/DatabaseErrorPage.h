#pragma once

#include "core/db/DBHelper.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tarnwick {

class MainWindow;
class WindowManager;

// What the window shows instead of the workspace when the database cannot be opened: what is
// wrong and where the file is, in plain words. A damaged file can be kept aside under a new
// name (never changed or deleted) to start with an empty database; a folder or file that cannot
// be written can be tried again once the user has fixed it. Or the application quits. Nothing
// else of the application runs meanwhile; `onReady` is called once the database is open.
//
// Damage found while the application runs (a statement reported it) shows the same page in
// place of the workspace: the file is already closed and nothing more is written to it; keeping
// it aside then calls `onReady` to start the application afresh on an empty database.
class DatabaseErrorPage : public QWidget
{
    Q_OBJECT
public:
    enum class Moment {
        atStart, // the opening failed; nothing of the application has run
        whileRunning, // the open file turned out damaged; the workspace had been running
    };

    DatabaseErrorPage(DbOpenFailure failure, std::function<void()> onReady, std::function<void()> onQuit,
        Moment moment = Moment::atStart, QWidget *parent = nullptr);

    // Puts `page` in as the content of `window`, replacing whatever it showed; the dialogs,
    // sheets and pop-ups open over the window close first (as if dismissed), so that none covers
    // the page.
    static DatabaseErrorPage *showInstead(
        MainWindow *window, WindowManager *manager, DatabaseErrorPage *page);

    const DbOpenFailure &failure() const { return m_failure; }
    QPushButton *actionButton() const { return m_action; }
    QPushButton *quitButton() const { return m_quit; }

    struct Texts
    {
        QString title;
        QString explanation;
        QString location; // the file, or the folder when the folder is the problem
        QString action;
    };
    static Texts textsFor(const DbOpenFailure &failure, Moment moment = Moment::atStart);

private:
    void present(const DbOpenFailure &failure);
    QCoro::Task<void> resolve();

    DbOpenFailure m_failure;
    Moment m_moment;
    std::function<void()> m_onReady;
    QLabel *m_title;
    QLabel *m_explanation;
    QLabel *m_location;
    QLabel *m_status;
    QPushButton *m_action;
    QPushButton *m_quit;
};

} // namespace tarnwick
