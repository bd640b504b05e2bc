#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractAnimation;

namespace tarnwick {

class ModalLayer;

// The overlays of one window: dialogs, sheets and pop-up cards (modal layers, newest on top),
// the loading overlay above them and the message cards above everything. Every toolkit view
// that shows something over the page goes through the host of its window:
//
//     ModalHost::of(widget)->push(panel, options, widget);
//
// `of` walks up from any widget through its parents to the nearest widget that has a host (the
// window, normally) and makes the window's host on first use, so there is one host per window
// and nothing to wire up. Layers are child widgets of the window: no nested event loop, no
// separate top-level window; results come back through callbacks.
//
// The host and its layers may end in any order: a window going away takes the host and its
// layers with it (host first), a layer closed or deleted on its own leaves the host, and a
// layer whose context goes away while the window is torn down closes without calling back and
// without reaching for a host that has gone.
class ModalHost : public QObject
{
    Q_OBJECT
public:
    // The host for `context`'s window; nullptr for nullptr.
    static ModalHost *of(QWidget *context);

    struct Options
    {
        // Where the panel goes for a window size (called again on every resize).
        std::function<QRect(const QSize &window)> place;
        // Escape and a press outside the panel close the layer (after the guard agreed).
        bool dismissible = true;
        // Opacity of the dimming scrim behind the panel; 0 leaves the page visible as it is.
        double barrierOpacity = 0.54;
        // How the panel appears: fading in, or rising from the bottom edge.
        enum class Entrance { fade, rise } entrance = Entrance::fade;
        int entranceMs = 150;
    };
    // Shows `panel` (the layer takes it) in a new layer above the others. When `context` is
    // given and is destroyed while the layer is open, the layer closes without calling back
    // (whoever would receive the result has gone).
    ModalLayer *push(QWidget *panel, Options options, QWidget *context = nullptr);

    // The open layers, oldest first.
    QList<ModalLayer *> layers() const;
    ModalLayer *topLayer() const;
    QWidget *window() const { return m_window; }

    // The loading overlay and message cards register here so that the host keeps the stacking
    // order (layers, then loading, then cards) and their geometry on resizes.
    void setLoadingOverlay(QWidget *overlay);
    QWidget *loadingOverlay() const { return m_loading; }
    void addCardWidget(QWidget *card);
    // Lays out the message cards again (after one came or went, or a resize).
    std::function<void()> relayoutCards;

    void restack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    ~ModalHost() override;

private:
    explicit ModalHost(QWidget *window);
    friend class ModalLayer;
    void removeLayer(ModalLayer *layer);

    QWidget *m_window;
    QList<QPointer<ModalLayer>> m_layers;
    QPointer<QWidget> m_loading;
    QList<QPointer<QWidget>> m_cards;
};

// One dialog, sheet or pop-up card over a scrim that covers the window.
class ModalLayer : public QWidget
{
    Q_OBJECT
public:
    // Asked before Escape or a press outside closes the layer; false keeps it open (the guard
    // may then ask the user and close the layer itself with `dismiss`).
    using Guard = std::function<bool()>;
    // Called after the layer has gone, with the value it was closed with (invalid when closed by
    // Escape or a press outside).
    using OnClosed = std::function<void(const QVariant &result)>;

    ~ModalLayer() override;

    QWidget *panel() const { return m_panel; }
    void setCloseGuard(Guard guard) { m_guard = std::move(guard); }
    void setOnClosed(OnClosed onClosed) { m_onClosed = std::move(onClosed); }
    bool isDismissible() const { return m_options.dismissible; }

    // Closes the layer at once with `result`, without asking the guard, then calls the close
    // handler. A second call does nothing.
    void dismiss(const QVariant &result = {});
    // Escape or a press outside: closes unless the layer is not dismissible or the guard says
    // no. Returns whether it closed.
    bool requestDismiss();
    bool isOpen() const { return !m_closed; }

    // The layer `widget` is shown in, if any.
    static ModalLayer *enclosing(const QWidget *widget);
    // Closes the layer `widget` is shown in, if any, with `result`.
    static void dismissEnclosing(const QWidget *widget, const QVariant &result);
    // Places the panel for the current window size.
    void relayout();
    // Where the panel belongs for the current window size (it may still be moving there).
    QRect placedGeometry() const;

Q_SIGNALS:
    void closed(const QVariant &result);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class ModalHost;
    ModalLayer(ModalHost *host, QWidget *panel, ModalHost::Options options, QWidget *parent);
    void abandon();
    void close(const QVariant &result, bool callBack);
    void animateIn();

    // None once the host has gone (its window is being torn down).
    QPointer<ModalHost> m_host;
    QPointer<QWidget> m_panel;
    ModalHost::Options m_options;
    Guard m_guard;
    OnClosed m_onClosed;
    QPointer<QWidget> m_previousFocus;
    bool m_closed = false;
    double m_barrier = 0;
    QPointer<QAbstractAnimation> m_rise;
};

} // namespace tarnwick
