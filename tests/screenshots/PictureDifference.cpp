/*
 * Compares two drawings of a window pixel by pixel and words the result as a log line naming the
 * widget at the middle of the differing area. The description runs the comparison first and looks
 * for a widget only if some pixel differs. That search goes through the live widgets, so the
 * window must still show the screen that was drawn. A separate pair of functions packs a drawing
 * into compressed bytes and restores it, dropping alpha as the comparison does.
 */
#include "PictureDifference.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace tarnwick::shots {

PictureDifference pictureDifference(const QImage &a, const QImage &b)
{
    PictureDifference d;
    if (a.size() != b.size()) {
        d.box = QRect(QPoint(0, 0), a.size()).united(QRect(QPoint(0, 0), b.size()));
        // Widened before multiplying, so a large area cannot overflow int. Sizes 40x30 and 50x20
        // unite to 50x30, which is 1500 pixels.
        d.pixels = qint64(d.box.width()) * d.box.height();
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // The bounds start inside out, so the first differing pixel sets all four. They mean nothing
    // until then, hence the check on the count below.
    int left = x.width(), right = -1, top = x.height(), bottom = -1;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (((p[col] ^ q[col]) & RGB_MASK) != 0) {
                ++d.pixels;
                left = std::min(left, col);
                right = std::max(right, col);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    if (d.pixels > 0) {
        // Both corners are inclusive: rows 3 to 6 in column 12 give a box 1 wide and 4 high.
        d.box = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return d;
}

namespace {
QString nameOf(const QWidget *w)
{
    QString text = QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1);
    if (!w->objectName().isEmpty()) {
        text += u'#' + w->objectName();
    } else if (!w->accessibleName().isEmpty()) {
        text += QStringLiteral(" \"") + w->accessibleName() + u'"';
    }
    // What a label says tells a message card or a title from another of its kind.
    if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty()) {
        text += QStringLiteral(" saying \"") + label->text().left(24) + u'"';
    }
    return text;
}
} // namespace

QString widgetUnder(QWidget *window, const QRect &box)
{
    // With scattered differences the middle may fall on a widget that did not change itself.
    const QPoint centre = box.center();
    QWidget *under = nullptr;
    // A pop-up (a window of its own) is drawn over the window where it stands.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Qt::Popup includes the plain window bit, so the whole mask is compared; a non-zero test
        // would match every window.
        if (top != window && top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup) {
            const QPoint inPopup = top->mapFromGlobal(window->mapToGlobal(centre));
            if (top->rect().contains(inPopup)) {
                under = top->childAt(inPopup);
                under = under ? under : top;
            }
        }
    }
    if (!under) {
        under = window->childAt(centre);
    }
    if (!under) {
        return nameOf(window);
    }
    QStringList chain;
    for (const QWidget *w = under; w; w = w->parentWidget()) {
        chain << nameOf(w);
        if (w == window) {
            break;
        }
    }
    return chain.join(QStringLiteral(" in "));
}

QString describeDifference(QWidget *window, const QImage &before, const QImage &after)
{
    const PictureDifference d = pictureDifference(before, after);
    if (d.pixels == 0) {
        return QStringLiteral("no pixel differs");
    }
    // The widget text goes in last, so a percent sign in a label is not taken for a placeholder.
    return QStringLiteral("%1 pixels in %2x%3+%4+%5, under %6")
        .arg(d.pixels)
        .arg(d.box.width())
        .arg(d.box.height())
        .arg(d.box.x())
        .arg(d.box.y())
        .arg(widgetUnder(window, d.box));
}

QByteArray packPicture(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    out << rgb.width() << rgb.height();
    // Pixels of four bytes leave no padding between rows, so the buffer is written as one block.
    out.writeRawData(reinterpret_cast<const char *>(rgb.constBits()), int(rgb.sizeInBytes()));
    return qCompress(raw, 1);
}

QImage unpackPicture(const QByteArray &packed)
{
    const QByteArray raw = qUncompress(packed);
    QDataStream in(raw);
    int width = 0, height = 0;
    in >> width >> height;
    QImage image(width, height, QImage::Format_RGB32);
    // A payload too short for its stated size gives a null image, not a partly filled one.
    if (in.readRawData(reinterpret_cast<char *>(image.bits()), int(image.sizeInBytes())) != image.sizeInBytes()) {
        return {};
    }
    return image;
}

} // namespace tarnwick::shots
