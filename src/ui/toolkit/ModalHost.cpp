#include "ui/toolkit/ModalHost.h"

#include "core/toolkit/CaptionGeometry.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVariantAnimation>

namespace tarnwick {

ModalHost *ModalHost::of(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *host = w->findChild<ModalHost *>(QString(), Qt::FindDirectChildrenOnly)) {
            return host;
        }
        if (w->isWindow()) {
            return new ModalHost(w);
        }
    }
    return nullptr;
}

ModalHost::ModalHost(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

ModalHost::~ModalHost()
{
    // The window is going away (or the host alone): its layers go with it, and none of them may
    // call back or hand the focus around a window in teardown.
    for (const auto &layer : std::as_const(m_layers)) {
        if (layer) {
            layer->m_closed = true;
            layer->m_host = nullptr;
        }
    }
}

bool ModalHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        for (const auto &layer : std::as_const(m_layers)) {
            if (layer) {
                layer->setGeometry(m_window->rect());
                layer->relayout();
            }
        }
        if (m_loading) {
            m_loading->setGeometry(m_window->rect());
        }
        if (relayoutCards) {
            relayoutCards();
        }
    }
    return QObject::eventFilter(watched, event);
}

ModalLayer *ModalHost::push(QWidget *panel, Options options, QWidget *context)
{
    auto *layer = new ModalLayer(this, panel, std::move(options), m_window);
    m_layers.append(layer);
    if (context) {
        connect(context, &QObject::destroyed, layer, &ModalLayer::abandon);
    }
    layer->setGeometry(m_window->rect());
    layer->relayout();
    layer->show();
    restack();
    // Keyboard input goes to the layer, not to the page below; content may move the focus on
    // (a text field takes it).
    layer->setFocus(Qt::PopupFocusReason);
    layer->animateIn();
    // Message cards make way for the new panel's top bar.
    if (relayoutCards) {
        relayoutCards();
    }
    return layer;
}

QList<ModalLayer *> ModalHost::layers() const
{
    QList<ModalLayer *> out;
    for (const auto &layer : m_layers) {
        if (layer && layer->isOpen()) {
            out << layer.data();
        }
    }
    return out;
}

ModalLayer *ModalHost::topLayer() const
{
    const auto open = layers();
    return open.isEmpty() ? nullptr : open.last();
}

void ModalHost::removeLayer(ModalLayer *layer)
{
    m_layers.removeAll(layer);
    if (relayoutCards) {
        relayoutCards();
    }
}

void ModalHost::setLoadingOverlay(QWidget *overlay)
{
    m_loading = overlay;
    if (overlay) {
        overlay->setGeometry(m_window->rect());
    }
    restack();
}

void ModalHost::addCardWidget(QWidget *card)
{
    m_cards.removeAll(nullptr);
    m_cards.append(card);
    restack();
}

void ModalHost::restack()
{
    for (const auto &layer : std::as_const(m_layers)) {
        if (layer) {
            layer->raise();
        }
    }
    if (m_loading) {
        m_loading->raise();
    }
    for (const auto &card : std::as_const(m_cards)) {
        if (card) {
            card->raise();
        }
    }
    // The caption buttons stay above everything: the window can be moved, restored or closed
    // whatever is open over it (no card or panel is placed over them).
    if (auto *caption = m_window->findChild<RealWindowButtons *>(QString(), Qt::FindDirectChildrenOnly)) {
        caption->raise();
    }
}

ModalLayer::ModalLayer(ModalHost *host, QWidget *panel, ModalHost::Options options, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_panel(panel)
    , m_options(std::move(options))
    , m_previousFocus(QApplication::focusWidget())
    , m_barrier(m_options.barrierOpacity)
{
    setObjectName(QStringLiteral("modalLayer"));
    setFocusPolicy(Qt::StrongFocus);
    panel->setParent(this);
    panel->show();
}

ModalLayer::~ModalLayer()
{
    // Deleted while open (with its window, or by its owner): it is closed from here on and
    // leaves the host. The panel goes first, while this layer is whole: a view inside it may be
    // the opener of this or another layer, which then closes (this one, closed, ignores it).
    m_closed = true;
    if (m_host) {
        m_host->removeLayer(this);
    }
    delete m_panel.data();
}

void ModalLayer::relayout()
{
    if (m_options.place) {
        m_panel->setGeometry(placedGeometry());
    }
}

QRect ModalLayer::placedGeometry() const
{
    if (!m_options.place) {
        return m_panel->geometry();
    }
    return CaptionGeometry::keepOut(m_options.place(size()), size(), RealWindowButtons::areaIn(parentWidget()));
}

void ModalLayer::animateIn()
{
    if (m_options.entrance == ModalHost::Options::Entrance::rise) {
        const QRect end = m_panel->geometry();
        auto *rise = new QPropertyAnimation(m_panel, "pos", this);
        rise->setStartValue(QPoint(end.x(), height()));
        rise->setEndValue(end.topLeft());
        rise->setDuration(250);
        rise->setEasingCurve(QEasingCurve::OutCubic);
        rise->start(QAbstractAnimation::DeleteWhenStopped);
        m_rise = rise;
        // The place may change while rising (a resize); land where the layout says.
        connect(rise, &QPropertyAnimation::finished, this, &ModalLayer::relayout);
    }
    const double target = m_barrier;
    auto *fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(m_options.entrance == ModalHost::Options::Entrance::rise ? 250 : m_options.entranceMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    if (m_options.entrance == ModalHost::Options::Entrance::fade) {
        auto *effect = new QGraphicsOpacityEffect(m_panel);
        effect->setOpacity(0);
        // The panel may carry its own effect (its clip); fade the layer instead then.
        QWidget *target = m_panel->graphicsEffect() ? static_cast<QWidget *>(this) : m_panel.data();
        target->setGraphicsEffect(effect);
        connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
        connect(fade, &QVariantAnimation::finished, target, [target] { target->setGraphicsEffect(nullptr); });
    }
    connect(fade, &QVariantAnimation::valueChanged, this, [this, target](const QVariant &v) {
        m_barrier = target * v.toDouble();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ModalLayer::event(QEvent *event)
{
    // The panel asks for another size (its content grew or shrank): place it again. While it
    // rises it takes the new size at once and lands at the new place.
    if (event->type() == QEvent::LayoutRequest && m_options.place && !m_closed) {
        if (m_rise && m_rise->state() == QAbstractAnimation::Running) {
            m_panel->resize(placedGeometry().size());
        } else {
            relayout();
        }
    }
    return QWidget::event(event);
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    if (m_barrier <= 0) {
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), ToolkitTheme::color(ToolkitTheme::scheme().scrim, m_barrier));
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panel stay there; this one fell outside it.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        requestDismiss();
    }
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (isLeaveGesture(event)) {
        event->accept();
        requestDismiss();
        return;
    }
    // Keys that nothing in the panel took stop here rather than reaching the page below.
    event->accept();
}

bool ModalLayer::requestDismiss()
{
    if (m_closed || !m_options.dismissible) {
        return false;
    }
    if (m_guard && !m_guard()) {
        return false;
    }
    close(QVariant(), true);
    return true;
}

void ModalLayer::dismiss(const QVariant &result)
{
    close(result, true);
}

void ModalLayer::abandon()
{
    close(QVariant(), false);
}

void ModalLayer::close(const QVariant &result, bool callBack)
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    hide();
    if (m_host) {
        m_host->removeLayer(this);
        ModalLayer *below = m_host->topLayer();
        if (below) {
            below->setFocus(Qt::PopupFocusReason);
        } else if (m_previousFocus && m_previousFocus->isVisible()) {
            m_previousFocus->setFocus(Qt::PopupFocusReason);
        }
    }
    deleteLater();
    const OnClosed onClosed = std::move(m_onClosed);
    m_onClosed = nullptr;
    if (callBack) {
        Q_EMIT closed(result);
        if (onClosed) {
            onClosed(result);
        }
    }
}

ModalLayer *ModalLayer::enclosing(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<ModalLayer *>(const_cast<QWidget *>(w))) {
            return layer;
        }
    }
    return nullptr;
}

void ModalLayer::dismissEnclosing(const QWidget *widget, const QVariant &result)
{
    if (ModalLayer *layer = enclosing(widget)) {
        layer->dismiss(result);
    }
}

} // namespace tarnwick
