#pragma once

#include "core/db/LiveQuery.h"
#include "core/model/TodoWithCategory.h"

#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace tarnwick {

class CircleWidget;
class FocusCrossFade;
class HistoryDragDivider;
class TomatoController;
class WhiteNoiseWidget;

// The focus tab: the timer as a ring with the time, the task the period is bound to (or the rest
// hint), the control buttons and, while stopped, the timer-type switch and the settings button.
// It keeps no state of its own: every view follows the controller.
class TomatoPage : public QWidget
{
    Q_OBJECT
public:
    explicit TomatoPage(QWidget *parent = nullptr);
    ~TomatoPage() override;

    // What the views show now (tests and screenshots read them).
    QString titleText() const;
    QString taskTitle() const;
    QString taskSubtitle() const;
    // Whether the skip and stop controls are there (or on their way in).
    bool sideButtonsShown() const;
    // The history panel at the left (wide or landscape windows) or, instead, the history button.
    bool historyPanelShown() const;
    bool historyButtonShown() const;
    bool whiteNoiseShown() const;
    // The statistics button of the small width class's title bar.
    bool statisticsButtonShown() const;
    QWidget *historyPanel() const { return m_historyPanel; }
    WhiteNoiseWidget *whiteNoise() const { return m_whiteNoise; }
    CircleWidget *ring() const { return m_ring; }
    // The motion: the switch and the running title cross-fade, as do the settings and the
    // white-noise control; the side controls come and go.
    QVariantAnimation *titleFade() const;
    QVariantAnimation *actionFade() const;
    QVariantAnimation *sideButtonsAnimation() const { return m_sideAnimation; }
    static constexpr int kCrossFadeMs = 300;
    static constexpr int kSideButtonsMs = 500;

    // Presses the controls as the user would.
    void pressMain();
    void pressSkip();
    void pressStop();
    void chooseType(int position);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void followTask();
    void watchBoundTask();
    void layoutBody();
    void openImmersive();
    void chooseTask();
    void openHistory();
    void layoutHistory();
    int timerMinimumWidth() const;
    void showSideButtons(bool shown);
    void applyControlPaddings();

    TomatoController &m_controller;
    FocusCrossFade *m_title = nullptr;
    FocusCrossFade *m_action = nullptr;
    QPushButton *m_typeButtons[2] = { nullptr, nullptr };
    QLabel *m_status = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_stats = nullptr;
    QLayout *m_titleBar = nullptr;
    WhiteNoiseWidget *m_whiteNoise = nullptr;
    QToolButton *m_history = nullptr;
    QWidget *m_historyPanel = nullptr;
    HistoryDragDivider *m_divider = nullptr;
    QWidget *m_timerArea = nullptr;
    QWidget *m_taskCard = nullptr;
    QLabel *m_taskIcon = nullptr;
    QLabel *m_taskTitle = nullptr;
    QLabel *m_taskSubtitle = nullptr;
    QWidget *m_body = nullptr;
    QBoxLayout *m_bodyLayout = nullptr;
    CircleWidget *m_ring = nullptr;
    QToolButton *m_skip = nullptr;
    QToolButton *m_main = nullptr;
    QToolButton *m_stop = nullptr;
    QVariantAnimation *m_sideAnimation = nullptr;
    bool m_sideShown = false;
    std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> m_taskQuery;
    std::optional<TodoWithCategory> m_task;
    bool m_taskLoading = false;
    QString m_taskError;
};

} // namespace tarnwick
