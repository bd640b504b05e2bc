#pragma once

#include "core/toolkit/AnchorGeometry.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarnwick {

class ModalLayer;

// Opens and closes the pop-up card of an AnchorWidget from code. It lives with the view that
// owns it and closes its card when it goes.
class AnchorController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AnchorController() override { hide(); }

    // Opens the card (closing an open one first); nothing until the AnchorWidget has been drawn.
    void show();
    // Closes the open card at once; nothing when none is open.
    void hide();
    // hide, and forget the AnchorWidget.
    void dispose();
    bool isOpen() const { return m_layer; }
    ModalLayer *layer() const { return m_layer; }

private:
    friend class AnchorWidget;
    std::function<void()> m_showCallback;
    QPointer<ModalLayer> m_layer;
};

// Where and how an anchored card opens.
struct AnchorOptions
{
    // The card's `followerAnchor` point goes on the anchor's `targetAnchor` point, moved by
    // `offset`; `position` names the side whose room limits the card's size.
    AnchorPoint targetAnchor { 0.5, 0 };
    AnchorPoint followerAnchor { 0.5, 1 };
    AnchorPosition position = AnchorPosition::topCenter;
    QPointF offset;
    // Space between the card and the edges of its room.
    QMargins padding { 8, 8, 8, 8 };
    int animationMs = 300;
};

// Shows `child` (the anchor) in place; its controller opens a small card built by
// `overlayChild` above everything in the window, attached to the anchor and following it when it
// moves. The card is as large as its content within the room on its side and scrolls beyond
// that. A press outside the card (or Escape) closes it; a choice inside closes it only when the
// content calls the controller's hide.
class AnchorWidget : public QWidget
{
    Q_OBJECT
public:
    AnchorWidget(QWidget *child, std::function<QWidget *()> overlayChild, AnchorController *controller,
        AnchorOptions options = {}, QWidget *parent = nullptr);
    ~AnchorWidget() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    QRect cardRect(const QSize &window, QWidget *card) const;

    QWidget *m_child;
    std::function<QWidget *()> m_overlayChild;
    QPointer<AnchorController> m_controller;
    AnchorOptions m_options;
    bool m_drawn = false;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace tarnwick
