#include "ui/toolkit/SurfaceFrame.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>

namespace tarnwick {

namespace {
// Paints the widget and its children through the shape, so that children are cut off at the
// rounded corners with anti-aliased edges (a widget mask would leave jagged ones).
class ShapeClipEffect : public QGraphicsEffect
{
public:
    explicit ShapeClipEffect(SurfaceFrame *frame)
        : QGraphicsEffect(frame)
        , m_frame(frame)
    {
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull()) {
            return;
        }
        QBrush brush(pixmap);
        brush.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawPath(m_frame->border().path(QRectF(m_frame->rect())));
        painter->restore();
    }

private:
    SurfaceFrame *m_frame;
};

// Set on a widget inside a frame whose background is painted for it (see SeeThroughChildren).
constexpr const char *kBackgroundPaintedForIt = "backgroundPaintedForIt";

// Qt takes a widget that fills its whole rectangle (its own automatic background, a scroll
// area's viewport, a widget that paints every pixel) for covering that rectangle: it paints
// nothing of what lies below it, may paint it straight onto the window, and scrolls it by
// copying its pixels. The shape clip leaves the corners of such a child out, so they showed
// stale pixels: black, the page without the scrim over it, or the corner's pixels copied along
// the edge by a scroll. Inside a frame no widget counts as opaque; a background that filled the
// widget is painted for it, with the same brush, before its own painting.
class SeeThroughChildren : public QObject
{
public:
    explicit SeeThroughChildren(QWidget *frame)
        : QObject(frame)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
        // A widget made with its parent sets up its background only after it was added.
        case QEvent::ChildPolished:
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
                adopt(child);
            }
            break;
        case QEvent::Paint:
            if (watched->property(kBackgroundPaintedForIt).toBool()) {
                auto *widget = static_cast<QWidget *>(watched);
                QPainter p(widget);
                p.fillRect(static_cast<QPaintEvent *>(event)->rect(),
                    widget->palette().brush(widget->backgroundRole()));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void adopt(QWidget *widget)
    {
        // Pop-up windows made by a child paint on their own.
        if (widget->isWindow()) {
            return;
        }
        widget->installEventFilter(this);
        if (widget->autoFillBackground()) {
            widget->setAutoFillBackground(false);
            widget->setProperty(kBackgroundPaintedForIt, true);
        }
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
        for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            adopt(child);
        }
    }
};
} // namespace

SurfaceFrame::SurfaceFrame(HarmonyRectangleBorder border, Fill fill, QWidget *parent)
    : QWidget(parent)
    , m_border(std::move(border))
    , m_fill(std::move(fill))
{
    setAttribute(Qt::WA_NoMousePropagation);
    setGraphicsEffect(new ShapeClipEffect(this));
    new SeeThroughChildren(this);
}

void SurfaceFrame::showThrough(QWidget *widget)
{
    widget->setAutoFillBackground(false);
    widget->setProperty(kBackgroundPaintedForIt, false);
}

void SurfaceFrame::setBorder(HarmonyRectangleBorder border)
{
    m_border = std::move(border);
    update();
}

void SurfaceFrame::setFill(Fill fill)
{
    m_fill = std::move(fill);
    update();
}

void SurfaceFrame::setShadow(const QColor &color, double blurRadius, const QPointF &offset)
{
    // A shadow needs the effect slot; the clip then comes from the painted shape only.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(color);
    shadow->setBlurRadius(blurRadius);
    shadow->setOffset(offset);
    setGraphicsEffect(shadow);
}

void SurfaceFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_border.paint(p, QRectF(rect()), m_fill ? m_fill() : QColor(Qt::transparent));
}

} // namespace tarnwick
