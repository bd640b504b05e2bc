#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tarnwick {

// One display as the platform reports it: its full size and, where known, its work area
// (without panels and task bars).
struct DisplayInfo
{
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
};

// The one application window as the rest of the shell sees it. The widget-based implementation
// lives in the UI library; tests use a fake. Bounds are logical pixels in screen coordinates.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isMaximized() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isVisible() const = 0;
    virtual QRectF bounds() const = 0;
    virtual void setBounds(const QRectF &bounds) = 0;
    virtual void setSize(const QSizeF &size) = 0;
    virtual void setMinimumSize(const QSizeF &size) = 0;
    // Centres the window on the display under the mouse pointer (else the primary display),
    // inside its work area.
    virtual void center() = 0;
    // The work area `center` places the window in; empty when no display is known.
    virtual QRectF centerArea() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void minimize() = 0;
    // Brings a minimised window back.
    virtual void restore() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    // Closes the window for good, which ends the application.
    virtual void destroy() = 0;
    // While set, the close button only reports `closeRequested` and the window stays.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // Throws when the platform cannot list its displays.
    virtual QList<DisplayInfo> displays() const = 0;

    // The window of the process, once the UI made it (nullptr before and in core tests).
    static WindowManager *instance();
    static void setInstance(WindowManager *manager);

Q_SIGNALS:
    void moved();
    void resized();
    // The close button (or the system) asked to close the window.
    void closeRequested();
    void maximized();
    void unmaximized();
    void enteredFullScreen();
    void leftFullScreen();
    void focused();
};

} // namespace tarnwick
