#pragma once

#include <QWidget>

class QPushButton;

namespace tarnwick {

class WelcomeCardGrid;

// The layout of the welcome pages that offer ready-made items: title, text, a grid of cards
// that the user marks, then "跳过" and "确认添加" side by side.
class WelcomeChoicePage : public QWidget
{
    Q_OBJECT
public:
    WelcomeChoicePage(
        const QString &title, const QString &text, WelcomeCardGrid *grid, QWidget *parent = nullptr);

    WelcomeCardGrid *grid() const { return m_grid; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *confirmButton() const { return m_confirm; }

    // The buttons, as the user presses them. A second press before the page has gone does
    // nothing.
    void skip();
    void confirm();

protected:
    // What the buttons do: pass the page; create the marked items, then pass the page.
    virtual void onSkip() = 0;
    virtual void onConfirm() = 0;

private:
    WelcomeCardGrid *m_grid;
    QPushButton *m_skip;
    QPushButton *m_confirm;
    bool m_done = false;
};

} // namespace tarnwick
