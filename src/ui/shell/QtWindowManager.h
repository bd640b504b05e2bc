/*
 * Implements the window manager interface with Qt calls on a widget it watches through an event
 * filter. The widget is held by a guarded pointer, so after its deletion the window commands do
 * nothing and the window queries return false or an empty rectangle.
 */
#pragma once

#include "core/shell/WindowManager.h"

#include <QPointer>

class QWidget;

namespace tarnwick {

// The window manager over the application's top-level widget and the screens Qt reports.
class QtWindowManager final : public WindowManager
{
    Q_OBJECT
public:
    explicit QtWindowManager(QWidget *window, QObject *parent = nullptr);

    bool isMaximized() const override;
    bool isFullScreen() const override;
    bool isMinimized() const override;
    bool isVisible() const override;
    QRectF bounds() const override;
    void setBounds(const QRectF &bounds) override;
    void setSize(const QSizeF &size) override;
    void setMinimumSize(const QSizeF &size) override;
    void center() override;
    QRectF centerArea() const override;
    void maximize() override;
    void unmaximize() override;
    void minimize() override;
    void restore() override;
    void show() override;
    void hide() override;
    void focus() override;
    void destroy() override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    QList<DisplayInfo> displays() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    // Set by destroy() and not cleared again; the close event then passes without
    // closeRequested().
    bool m_destroying = false;
    // The last states signalled, kept so that eventFilter() can tell a change from a repeat.
    bool m_wasMaximized = false;
    bool m_wasFullScreen = false;
};

} // namespace tarnwick
