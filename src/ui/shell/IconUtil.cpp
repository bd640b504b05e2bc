#include "ui/shell/IconUtil.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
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

QByteArray IconUtil::svgFor(const QString &name, int devicePixels)
{
    initAssets();
    QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray svg = file.readAll();
    // The outlines are drawn for 24 pixels. Smaller, a stroke of 2 becomes a pixel or less, which
    // anti-aliasing spreads over two half-covered pixels: a 12-pixel icon painted in the text's
    // colour read at about half its contrast. Strokes keep at least kMinStrokePixels.
    const double scale = kMinStrokePixels / (2.0 * devicePixels / 24.0);
    if (scale <= 1.0) {
        return svg;
    }
    static const QRegularExpression strokeWidth(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype from = 0;
    for (auto it = strokeWidth.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QStringLiteral("stroke-width=\"%1\"").arg(m.captured(1).toDouble() * scale);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out.toUtf8();
}

QPixmap IconUtil::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    const int px = qRound(size * devicePixelRatio);
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(svgFor(name, px));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    p.end();
    // Keep the shape, take the colour; white details inside filled icons become holes. The
    // pixels are read and written unpremultiplied: the colour's own opacity is applied once.
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0) {
                continue;
            }
            // Brightness of the drawn pixel: 0 for the shape, 255 for a hole.
            const int brightness = qGray(px);
            const int alpha = a * (255 - brightness) / 255 * color.alpha() / 255;
            line[x] = qRgba(color.red(), color.green(), color.blue(), alpha);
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
