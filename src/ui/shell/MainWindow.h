#pragma once

#include <QWidget>

namespace tarnwick {

class Navigator;
class RealWindowButtons;
class WindowManager;

// The one application window: no system title bar, its own caption buttons in the top right
// corner, moved by dragging an empty spot of its top strip (one that no control takes the press
// of) and resized at its edges.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 50;
    static constexpr int kResizeMargin = 6;

    explicit MainWindow(QWidget *parent = nullptr);
    // Puts the content in (the navigator, or a page shown before it, which it replaces) and the
    // caption buttons over it.
    void setContent(QWidget *content, WindowManager *manager);
    QWidget *content() const { return m_content; }
    // The content when it is the navigator.
    Navigator *navigator() const { return m_navigator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &pos) const;
    void releaseFocus();

    QWidget *m_content = nullptr;
    Navigator *m_navigator = nullptr;
    RealWindowButtons *m_buttons = nullptr;
};

} // namespace tarnwick
