#pragma once

#include <QWidget>

class QToolButton;

namespace tarnwick {

class WindowManager;

// The window's own caption buttons (minimise, maximise or restore, close) in a 138 × 50 area,
// since the system title bar is hidden. Close asks the window to close; the main page and the
// window-state keeper decide what that means.
class RealWindowButtons : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize { 138, 50 };
    explicit RealWindowButtons(WindowManager *window, QWidget *parent = nullptr);
    // While a page paints the caption area black (the immersive focus page), the buttons draw in
    // a light grey that reads on it; false returns them to the theme's colour.
    void setOverBlack(bool overBlack);
    // The buttons of `widget`'s window; nullptr where the window has none.
    static RealWindowButtons *of(const QWidget *widget);
    QColor foreground() const;

    // Where the caption buttons of `window` are, in its coordinates; empty when it shows none.
    // Pages, sheets and cards keep their controls out of this area.
    static QRect areaIn(const QWidget *window);

private:
    void refresh();
    WindowManager *m_window;
    QToolButton *m_min;
    QToolButton *m_max;
    QToolButton *m_close;
    bool m_overBlack = false;
};

} // namespace tarnwick
