#pragma once

#include "core/shell/PageIndex.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QToolButton;
class QVariantAnimation;

namespace tarnwick {

class FadeIndexedStack;
class IndexSideNav;
class SimpleBottomBar;
class SyncOrConnectionIndicator;
class TaskWorkspaceLayout;

// The main workspace: one of the seven main pages, framed by the side rail on wider windows
// or the bottom bar on small ones, with the undo button; and the background duties of the
// running application (live connection and probe while signed in, sample tasks, start-up
// notices, refresh and sync on each return to the foreground).
class IndexPage : public QWidget
{
    Q_OBJECT
public:
    explicit IndexPage(QWidget *parent = nullptr);
    ~IndexPage() override;

    // Refreshes a signed-in user's account state; a failure shows a toast, and codes 20002
    // and 20003 sign the user out.
    static QCoro::Task<void> refreshState();
    static QCoro::Task<void> initSampleDataIfNeeded();
    static QCoro::Task<void> checkStart(QPointer<QWidget> context);
    static void initSocketIOOnLogin();
    // The page widget of a main page (placeholders until their areas build them).
    static QWidget *buildMainPage(PageIndex page);

    FadeIndexedStack *pageStack() const { return m_pages; }
    QWidget *sideRail() const { return m_rail; }
    SimpleBottomBar *bottomBar() const { return m_bottomBar; }
    IndexSideNav *sideNav() const { return m_nav; }
    QToolButton *undoButton() const { return m_undo; }
    void pressSyncButton();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();
    void runUndoEffect();
    void runPageGuardEffect();
    void runUserEffect();
    // The live connection and the health probe of a user who has just signed in, once the new
    // sign-in is stored: both read the user and token they send from the store.
    static QCoro::Task<void> startServerWorkWhenSaved();
    void runLifecycleEffect(Qt::ApplicationState state);
    void runSyncSpinEffect();
    void placeFloating();
    void styleUndo();
    void switchPage(int page);
    bool handleBack();

    QWidget *m_rail = nullptr;
    QWidget *m_railDivider = nullptr;
    QWidget *m_area = nullptr;
    IndexSideNav *m_nav = nullptr;
    QToolButton *m_avatar = nullptr;
    QToolButton *m_sync = nullptr;
    SyncOrConnectionIndicator *m_indicator = nullptr;
    FadeIndexedStack *m_pages = nullptr;
    SimpleBottomBar *m_bottomBar = nullptr;
    QToolButton *m_undo = nullptr;
    QVariantAnimation *m_undoAnimation = nullptr;
    QVariantAnimation *m_spin = nullptr;
    TaskWorkspaceLayout *m_taskLayout = nullptr;

    std::optional<qint64> m_previousUserId;
    std::optional<bool> m_lastUndo;
    std::optional<std::pair<bool, int>> m_lastGuard;
    std::optional<std::pair<bool, int>> m_lastSpin;

    // Workspaces alive now. A new one is built (and starts the live connection) before the one it
    // replaces is gone, so only the last one to go may drop the connection.
    static int s_liveWorkspaces;
};

} // namespace tarnwick
