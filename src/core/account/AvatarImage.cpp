/*
 * Turns picture bytes into an upright QImage, carries out the editor's changes and encodes the
 * result as JPEG. decode checks the size a file states before the pixels are read, and the real
 * sides afterwards. apply runs decode, then applyTo, then the encoder, and yields nothing when
 * decoding, the crop check or the encoding fails. applyTo also works alone on a picture that is
 * already decoded.
 */
#include "core/account/AvatarImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

namespace tarnwick {

std::optional<QImage> AvatarImage::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The reader's own allocation limit (in MB) backs up the size check for formats that do not
    // state their size before decoding.
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > kMaxSide || size.height() > kMaxSide
            || qint64(size.width()) * size.height() > kMaxPixels)) {
        return std::nullopt;
    }
    QImage image = reader.read();
    // A format that states no size in advance passes the first check, so the sides are measured
    // again on the decoded picture.
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) {
        return std::nullopt;
    }
    return image;
}

QImage AvatarImage::applyTo(const QImage &picture, const AvatarEdits &edits)
{
    QImage result = picture;
    if (!edits.crop.isEmpty() && edits.crop != picture.rect()) {
        result = result.copy(edits.crop.intersected(picture.rect()));
    }
    if (edits.flipped) {
        result = result.mirrored(true, false);
    }
    // Brings the angle into 0 to 359, since % keeps the sign: -90 becomes 270 and 450 becomes 90.
    const int turn = ((edits.rotation % 360) + 360) % 360;
    if (turn != 0) {
        result = result.transformed(QTransform().rotate(turn));
    }
    return result;
}

std::optional<QByteArray> AvatarImage::apply(const QByteArray &bytes, const AvatarEdits &edits)
{
    const std::optional<QImage> picture = decode(bytes);
    if (!picture) {
        return std::nullopt;
    }
    // applyTo would silently clip such a crop to the picture, so a rectangle that reaches outside
    // is refused here first.
    if (!edits.crop.isEmpty() && !picture->rect().contains(edits.crop)) {
        return std::nullopt;
    }
    // JPEG has no transparency: a transparent picture goes onto white, not black.
    QImage edited = applyTo(*picture, edits);
    if (edited.hasAlphaChannel()) {
        QImage opaque(edited.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, edited);
        painter.end();
        edited = opaque;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(edited)) {
        return std::nullopt;
    }
    return jpeg;
}

} // namespace tarnwick
