#pragma once

#include "core/me/GlobalSetting.h"
#include "core/me/WelcomeState.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tarnwick {

class IndexPage;
class TrayService;
class WindowManager;

// The page of the first route: the welcome pages one after the other until they are done,
// then the workspace. It also owns the tray icon and what the close button does.
class MainPage : public QWidget
{
    Q_OBJECT
public:
    explicit MainPage(QWidget *parent = nullptr);
    MainPage(WindowManager *window, TrayService *tray, QWidget *parent = nullptr);
    ~MainPage() override;

    // The welcome page to show (1..4, 7, 8), or nothing for the workspace.
    static std::optional<int> welcomePageFor(const WelcomeState &state);
    QWidget *currentView() const;
    std::optional<bool> lastAppliedPreventClose() const { return m_lastPreventClose; }

private:
    void chooseView();
    void initTray();
    void applyCloseBehavior(const GlobalSetting &settings);
    void onCloseRequested();
    void showAndFocus();

    QPointer<WindowManager> m_window;
    QPointer<TrayService> m_tray;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_welcome;
    std::optional<int> m_welcomeShown;
    QPointer<IndexPage> m_index;
    std::optional<bool> m_lastPreventClose;
    std::optional<GlobalSetting> m_previousSettings;
};

} // namespace tarnwick
