#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tarnwick {

class FadeIndexedStack;
class SimpleToggleSwitch;
class MyAnimatedVisibility;
class SyncOrConnectionIndicator;
class TaskFourQuadrantsWidget;
class TaskListWidget;

// The task tab: the grouped list or the four quadrants, by the task display mode. The list is
// built anew when the mode comes back to it.
class TaskPage : public QWidget
{
    Q_OBJECT
public:
    explicit TaskPage(QWidget *parent = nullptr);
    TaskListWidget *listWidget() const;
    TaskFourQuadrantsWidget *quadrantsWidget() const;

private:
    void refresh();

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    bool m_quadrants = false;
};

// The list pane of the workspace: the top bar (side-panel control, sync indicator on small
// windows, the tab switch, add, search, settings, caption buttons), the sign-in banner for
// guests and the page of the selected tab (tasks, memos, notes).
class ListMainPage : public QWidget
{
    Q_OBJECT
public:
    explicit ListMainPage(QWidget *parent = nullptr);

    SimpleToggleSwitch *tabSwitch() const { return m_tabs; }
    FadeIndexedStack *pages() const { return m_pages; }
    QWidget *banner() const { return m_banner; }
    QToolButton *searchButton() const { return m_search; }
    QToolButton *sliderButton() const { return m_slider; }
    SyncOrConnectionIndicator *syncIndicator() const { return m_indicator; }
    MyAnimatedVisibility *syncIndicatorVisibility() const { return m_indicatorBox; }
    // The add button: a new top-level entry of the visible list's kind.
    void openEntry();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshWindowClass();
    void refreshBanner();
    void refreshSlider();
    void refreshIndicator();

    SimpleToggleSwitch *m_tabs;
    FadeIndexedStack *m_pages;
    QWidget *m_bar;
    QWidget *m_banner;
    QToolButton *m_slider;
    QToolButton *m_search;
    QWidget *m_leading;
    SyncOrConnectionIndicator *m_indicator;
    // Shows the indicator on small windows only, fading over 300 ms as the window class changes.
    MyAnimatedVisibility *m_indicatorBox;
    bool m_windowClassKnown = false;
};

} // namespace tarnwick
