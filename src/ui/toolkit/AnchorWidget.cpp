/*
 * Opens a pop-up card next to an anchor widget and keeps it in place while the anchor moves. The
 * anchor's first paint hands the controller a callback; from then on the controller's show reaches
 * open(), which builds the card and pushes it on the window's modal host. The host's layer gets
 * its rectangle from cardRect(), and move or resize events around the anchor make it ask again.
 * The controller holds the open layer, so show, hide and the event filter act on the same one.
 */
#include "ui/toolkit/AnchorWidget.h"

#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// The card: a rounded surface with a shadow, its content in a scroll view.
class AnchorCard : public QWidget
{
public:
    explicit AnchorCard(QWidget *content)
    {
        setObjectName(QStringLiteral("anchorCard"));
        // Mouse events the card leaves unhandled stop here and do not travel up to its parent
        // widget.
        setAttribute(Qt::WA_NoMousePropagation);
        auto *surface = new SurfaceFrame(
            HarmonyRectangleBorder(8), [] { return TT::color(TT::scheme().surfaceContainerLow); }, this);
        surface->setShadow(TT::color(TT::scheme().shadow, 0.3), 16, QPointF(0, 4));
        // The card fills its box, so its shadow falls outside and is cut off: an outline keeps it
        // apart from a page of nearly the same colour.
        TT::follow(surface, [surface] {
            surface->setBorder(HarmonyRectangleBorder(8, QPen(TT::color(TT::scheme().outlineVariant), 1)));
        });
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(surface);
        auto *inner = new QVBoxLayout(surface);
        inner->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea(surface);
        // The scroll area takes ownership of the content, so nothing else may delete it.
        m_scroll->setWidget(content);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        // Must come after setWidget, which switches the content's background filling on; left on,
        // it would paint over the rounded surface.
        content->setAutoFillBackground(false);
        inner->addWidget(m_scroll);
        m_content = content;
    }
    // The content's natural size (a scroll bar's width more when it must scroll).
    QSize natural() const { return m_content->sizeHint().expandedTo(m_content->minimumSize()); }
    // Content whose height depends on its width, such as wrapped text, is measured at the width
    // the card will really get.
    int heightFor(int width) const
    {
        const int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : natural().height();
        return std::max(h, m_content->minimumHeight());
    }

private:
    QScrollArea *m_scroll;
    QWidget *m_content;
};
} // namespace

void AnchorController::show()
{
    if (m_showCallback) {
        m_showCallback();
    }
}

void AnchorController::hide()
{
    // The pointer is cleared before dismiss, so code that runs during the dismissal already sees
    // the controller as closed.
    if (m_layer) {
        ModalLayer *layer = m_layer;
        m_layer = nullptr;
        layer->dismiss();
    }
}

void AnchorController::dispose()
{
    hide();
    m_showCallback = nullptr;
}

AnchorWidget::AnchorWidget(QWidget *child, std::function<QWidget *()> overlayChild,
    AnchorController *controller, AnchorOptions options, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_overlayChild(std::move(overlayChild))
    , m_controller(controller)
    , m_options(options)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

AnchorWidget::~AnchorWidget()
{
    // The stored callback captures this widget, so it has to be dropped before the widget is gone.
    // The controller may have died first, which its guarded pointer shows.
    if (m_controller) {
        m_controller->dispose();
    }
}

void AnchorWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_drawn && m_controller) {
        // Only a drawn anchor has a place to attach the card to.
        m_drawn = true;
        m_controller->m_showCallback = [this] { open(); };
    }
}

QRect AnchorWidget::cardRect(const QSize &window, QWidget *cardWidget) const
{
    auto *card = static_cast<AnchorCard *>(cardWidget);
    // Both the anchor and the resulting rectangle are in the window's coordinates.
    const QRectF anchor(m_child->mapTo(this->window(), QPoint(0, 0)), QSizeF(m_child->size()));
    const QSizeF win(window);
    const AvailableSpace space = AnchorGeometry::availableSpace(anchor, win);
    const QSizeF room = AnchorGeometry::maxCardSize(m_options.position, space, win);
    const QMargins &pad = m_options.padding;
    // With room 300 wide and 8 of padding on both sides, the card gets at most 284; the floor of 0
    // keeps a very small room from giving a negative size.
    const int maxW = std::max(0, int(room.width()) - pad.left() - pad.right());
    const int maxH = std::max(0, int(room.height()) - pad.top() - pad.bottom());
    const int w = std::min(card->natural().width(), maxW);
    // The width is settled first because the height may depend on it. What exceeds the limit is
    // scrolled.
    const int h = std::min(card->heightFor(w), maxH);
    // The padding belongs to the card's box, so the follower point is taken on the padded box.
    const QSizeF box(w + pad.left() + pad.right(), h + pad.top() + pad.bottom());
    const QPointF at = AnchorGeometry::cardPosition(
        anchor, m_options.targetAnchor, m_options.followerAnchor, m_options.offset, box, win);
    // The position found is the padded box's corner, so the padding is added back: a box at x 100
    // with 8 of left padding puts the card at 108.
    return QRect(qRound(at.x()) + pad.left(), qRound(at.y()) + pad.top(), w, h);
}

void AnchorWidget::open()
{
    if (!m_controller) {
        return;
    }
    // At most one card is open per controller; an open one is closed even when the checks below
    // then stop a new one.
    m_controller->hide();
    if (!m_child->isVisible()) {
        return;
    }
    ModalHost *host = ModalHost::of(this);
    if (!host) {
        return;
    }
    // The content is built only after the checks have passed, so no widget is left without an
    // owner. The builder must not return null, as the card uses the content at once.
    auto *card = new AnchorCard(m_overlayChild());
    QPointer<AnchorWidget> self(this);
    ModalHost::Options options;
    options.barrierOpacity = 0;
    options.entranceMs = m_options.animationMs;
    options.place
        = [self, card](const QSize &window) { return self ? self->cardRect(window, card) : QRect(); };
    ModalLayer *layer = host->push(card, std::move(options), this);
    layer->setObjectName(QStringLiteral("anchorLayer"));
    m_controller->m_layer = layer;
    // Follow the anchor when it or anything around it moves.
    for (const auto &w : std::as_const(m_watched)) {
        if (w) {
            w->removeEventFilter(this);
        }
    }
    m_watched.clear();
    // A move of a parent shifts the anchor without sending the anchor itself an event, so the
    // whole chain below the window is watched. It is collected anew at each opening, since the
    // parents may have changed.
    for (QWidget *w = m_child; w && w != window(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
    }
}

bool AnchorWidget::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_controller
        && m_controller->layer()) {
        m_controller->layer()->relayout();
    }
    // The event is only observed, so the watched widget still handles it.
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnwick
