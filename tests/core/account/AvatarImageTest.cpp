#include "core/account/AvatarImage.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
const QColor kRed(220, 30, 30);
const QColor kGreen(30, 200, 30);
const QColor kBlue(30, 30, 220);
const QColor kYellow(230, 220, 30);

// A 40 × 40 picture of four flat quarters: red, green above; blue, yellow below.
QByteArray quarters(QImage::Format format = QImage::Format_RGB32)
{
    QImage image(40, 40, format);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            image.setPixelColor(x, y, y < 20 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : kYellow));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
        && std::abs(a.blue() - b.blue()) < 40;
}

// The first value of the first quantisation table of a JPEG (2 at quality 95, 8 at 75).
int firstQuantValue(const QByteArray &jpeg)
{
    const qsizetype dqt = jpeg.indexOf(QByteArray::fromHex("ffdb"));
    return dqt < 0 ? -1 : static_cast<unsigned char>(jpeg.at(dqt + 5));
}
} // namespace

// Crop, mirror and turn are applied in that order and the result shows what the frame showed:
// the top corners of the output per case.
TEST(AvatarImageTest, EditsGiveWhatTheFrameShows)
{
    struct Case
    {
        const char *name;
        AvatarEdits edits;
        QColor topLeft;
        QColor topRight;
        QSize size;
    };
    const Case cases[] = {
        { "unedited", {}, kRed, kGreen, { 40, 40 } },
        { "crop to the green quarter", { QRect(20, 0, 20, 20) }, kGreen, kGreen, { 20, 20 } },
        { "mirrored", { {}, true, 0 }, kGreen, kRed, { 40, 40 } },
        { "turned right", { {}, false, 90 }, kBlue, kRed, { 40, 40 } },
        { "turned left", { {}, false, 270 }, kGreen, kYellow, { 40, 40 } },
        { "mirrored then turned right", { {}, true, 90 }, kYellow, kGreen, { 40, 40 } },
        { "left half, mirrored", { QRect(0, 10, 20, 20), true, 0 }, kRed, kRed, { 20, 20 } },
    };
    for (const Case &c : cases) {
        const std::optional<QByteArray> out = AvatarImage::apply(quarters(), c.edits);
        ASSERT_TRUE(out) << c.name;
        const QImage image = QImage::fromData(*out, "JPEG");
        ASSERT_EQ(image.size(), c.size) << c.name;
        EXPECT_TRUE(near(image.pixelColor(3, 3), c.topLeft)) << c.name;
        EXPECT_TRUE(near(image.pixelColor(image.width() - 4, 3), c.topRight)) << c.name;
    }
}

// The result is a JPEG of quality 95; a transparent picture lands on white, not black.
TEST(AvatarImageTest, WritesJpegOfQuality95OnWhite)
{
    const std::optional<QByteArray> out = AvatarImage::apply(quarters(), {});
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->startsWith(QByteArray::fromHex("ffd8")));
    EXPECT_EQ(firstQuantValue(*out), 2);

    QImage clear(16, 16, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    clear.save(&buffer, "PNG");
    const std::optional<QByteArray> white = AvatarImage::apply(png, {});
    ASSERT_TRUE(white);
    EXPECT_TRUE(near(QImage::fromData(*white).pixelColor(8, 8), Qt::white));
}

// Bytes that are no picture, a picture that claims 30000 × 30000 pixels and a crop outside the
// picture are refused without decoding anything large.
TEST(AvatarImageTest, RefusesWhatCannotOrMustNotBeDecoded)
{
    EXPECT_FALSE(AvatarImage::decode(QByteArray("not a picture")));
    const QByteArray huge = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200007530000075300802000000e9456fed0000000c49444154789c6360a00c000000"
        "400001b7347cef");
    EXPECT_FALSE(AvatarImage::decode(huge));
    EXPECT_FALSE(AvatarImage::apply(huge, {}));
    EXPECT_FALSE(AvatarImage::apply(quarters(), { QRect(30, 30, 20, 20) }));
    ASSERT_TRUE(AvatarImage::decode(quarters()));
    EXPECT_EQ(AvatarImage::decode(quarters())->size(), QSize(40, 40));
}
