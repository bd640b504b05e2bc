#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <optional>

namespace tarnwick {

// What the avatar editor did to a picture, in the order it is applied: a crop to `crop` (in the
// picture's own pixels, before any turn; an empty rectangle keeps the whole picture), a mirror
// left to right, then a turn by `rotation` degrees clockwise (a multiple of 90).
struct AvatarEdits
{
    QRect crop;
    bool flipped = false;
    int rotation = 0;
    bool operator==(const AvatarEdits &) const = default;
};

// The avatar's pictures as bytes: decoded under a size limit, edited, written as JPEG.
class AvatarImage
{
public:
    // The largest picture decoded, per side and in all: a file that claims more is refused
    // before its pixels are read, so a hostile header cannot make the decoder allocate gigabytes.
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;
    static constexpr int kJpegQuality = 95;

    // The picture in `bytes`, upright as its orientation tag says; none when the bytes are no
    // picture or exceed the limits.
    static std::optional<QImage> decode(const QByteArray &bytes);
    // Applies `edits` to the picture in `bytes` and writes the result as JPEG of quality 95; none
    // when the bytes cannot be decoded or the crop lies outside the picture.
    static std::optional<QByteArray> apply(const QByteArray &bytes, const AvatarEdits &edits);
    // The same edits on a decoded picture.
    static QImage applyTo(const QImage &picture, const AvatarEdits &edits);
};

} // namespace tarnwick
