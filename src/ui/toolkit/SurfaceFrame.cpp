#include "ui/toolkit/SurfaceFrame.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsEffect>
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
} // namespace

SurfaceFrame::SurfaceFrame(HarmonyRectangleBorder border, Fill fill, QWidget *parent)
    : QWidget(parent)
    , m_border(std::move(border))
    , m_fill(std::move(fill))
{
    setAttribute(Qt::WA_NoMousePropagation);
    setGraphicsEffect(new ShapeClipEffect(this));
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
