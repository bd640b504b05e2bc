/*
 * Draws an SVG resource into an image, recolours each pixel, and shows the result as a widget of
 * fixed size. Each paint event asks the colour callback again and renders afresh, so there is no
 * cached picture to invalidate when the theme colour changes.
 */
#include "ui/toolkit/SvgPicture.h"

#include "ui/shell/IconUtil.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tarnwick {

SvgPicture::SvgPicture(
    const QString &resource, int size, std::function<QColor()> color, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_resource(resource)
    , m_color(std::move(color))
    , m_mode(mode)
{
    IconUtil::initAssets();
    setFixedSize(size, size);
}

QImage SvgPicture::render(
    const QString &resource, const QSize &size, const QColor &color, Mode mode, qreal dpr)
{
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    p.end();
    // The channel arithmetic needs colours that do not already carry the alpha, which is scaled
    // separately: a pixel alpha of 128 with a colour alpha of 128 gives 128 * 128 / 255 = 64.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px) * color.alpha() / 255;
            if (mode == Mode::tint) {
                line[x] = qRgba(color.red(), color.green(), color.blue(), a);
            } else {
                line[x] = qRgba(qRed(px) * color.red() / 255, qGreen(px) * color.green() / 255,
                    qBlue(px) * color.blue() / 255, a);
            }
        }
    }
    // The image holds size * dpr pixels; the ratio lets it draw at its logical size, so 48 pixels
    // at ratio 2 cover 24.
    image.setDevicePixelRatio(dpr);
    return image;
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0),
        render(m_resource, size(), m_color ? m_color() : Qt::black, m_mode, devicePixelRatioF()));
}

} // namespace tarnwick
