#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tarnwick {

// The application's own SVG icons (":/icons/<name>.svg"), drawn in one colour.
class IconUtil
{
public:
    // Makes the bundled assets reachable; safe to call more than once.
    static void initAssets();
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);

    // The thinnest stroke an outline is drawn with, in device pixels.
    static constexpr double kMinStrokePixels = 1.5;

private:
    // The icon's SVG as drawn at `devicePixels`: its strokes made heavier where they would be
    // thinner than kMinStrokePixels.
    static QByteArray svgFor(const QString &name, int devicePixels);
};

} // namespace tarnwick
