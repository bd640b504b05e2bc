#pragma once

#include <QImage>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace tarnwick::test {

// The corners of a row (`row`, in the logical coordinates of `picture`) that its fill does not
// reach: rounded away, they show what lies beside the row. The fill is read just inside the
// row's leading edge, halfway down, where a row draws nothing over it. Corners are named
// "top-left", "top-right", "bottom-right" and "bottom-left".
inline QStringList roundedCorners(const QImage &picture, const QRect &row)
{
    const qreal dpr = picture.devicePixelRatio();
    const auto at = [&](qreal x, qreal y) {
        const QPoint p(std::clamp(int(x * dpr), 0, picture.width() - 1), std::clamp(int(y * dpr), 0, picture.height() - 1));
        return picture.pixel(p);
    };
    const QRgb fill = at(row.left() + 2, row.center().y());
    // The last device pixel of the row at its right and bottom edges.
    const qreal right = row.right() + 1 - 1 / dpr;
    const qreal bottom = row.bottom() + 1 - 1 / dpr;
    const struct
    {
        const char *name;
        qreal x, y;
    } corners[] = { { "top-left", qreal(row.left()), qreal(row.top()) }, { "top-right", right, qreal(row.top()) },
        { "bottom-right", right, bottom }, { "bottom-left", qreal(row.left()), bottom } };
    QStringList rounded;
    for (const auto &c : corners) {
        const QRgb shown = at(c.x, c.y);
        const int distance = std::max({ std::abs(qRed(shown) - qRed(fill)), std::abs(qGreen(shown) - qGreen(fill)),
            std::abs(qBlue(shown) - qBlue(fill)) });
        if (distance > 2) {
            rounded << QString::fromLatin1(c.name);
        }
    }
    return rounded;
}

} // namespace tarnwick::test
