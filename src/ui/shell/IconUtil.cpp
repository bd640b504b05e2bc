#include "ui/shell/IconUtil.h"

#include <QPainter>
#include <QSvgRenderer>

static void initTarnwickAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace tarnwick {

void IconUtil::initAssets()
{
    static const bool done = [] {
        initTarnwickAssets();
        return true;
    }();
    (void)done;
}

QPixmap IconUtil::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    initAssets();
    const int px = qRound(size * devicePixelRatio);
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    p.end();
    // Keep the shape, take the colour; white details inside filled icons become holes.
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0) {
                continue;
            }
            // Unpremultiplied brightness of the drawn pixel: 0 for the shape, 255 for a hole.
            const int brightness = qGray(qUnpremultiply(px));
            const int alpha = a * (255 - brightness) / 255 * color.alpha() / 255;
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
        }
    }
    QPixmap out = QPixmap::fromImage(img);
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QIcon IconUtil::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

} // namespace tarnwick
