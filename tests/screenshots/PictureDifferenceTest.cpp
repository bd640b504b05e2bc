#include "PictureDifference.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

// A box in a failure reads as one.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}

namespace tarnwick::shots {
namespace {

QImage filled(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QImage withPixels(QImage image, const QList<QPoint> &points, QRgb colour)
{
    for (const QPoint &p : points) {
        image.setPixel(p, colour);
    }
    return image;
}

// The box holds every differing pixel and nothing beyond them, whichever the pixel format; a
// difference in alpha alone is none (the pictures are compared as opaque colours).
TEST(PictureDifferenceTest, BoxesEveryDifferingPixel)
{
    const QImage white = filled({ 40, 30 }, 0xffffffff);
    struct Case
    {
        const char *what;
        QImage other;
        QRect box;
        qint64 pixels;
    };
    const Case cases[] {
        { "identical", white, QRect(), 0 },
        { "one pixel", withPixels(white, { { 7, 5 } }, 0xff000000), QRect(7, 5, 1, 1), 1 },
        { "one channel off by one", withPixels(white, { { 39, 29 } }, 0xfffffffe), QRect(39, 29, 1, 1), 1 },
        { "a caret", withPixels(white, { { 12, 3 }, { 12, 4 }, { 12, 5 }, { 12, 6 } }, 0xff202020),
            QRect(12, 3, 1, 4), 4 },
        { "two far corners", withPixels(white, { { 0, 29 }, { 39, 0 } }, 0xff336699), QRect(0, 0, 40, 30), 2 },
        { "another format, same colours", white.convertToFormat(QImage::Format_ARGB32_Premultiplied), QRect(), 0 },
        { "alpha alone", filled({ 40, 30 }, 0x00ffffff, QImage::Format_ARGB32), QRect(), 0 },
        { "a larger drawing", filled({ 50, 20 }, 0xffffffff), QRect(0, 0, 50, 30), 1500 },
    };
    for (const Case &c : cases) {
        const PictureDifference d = pictureDifference(white, c.other);
        EXPECT_EQ(d.box, c.box) << c.what;
        EXPECT_EQ(d.pixels, c.pixels) << c.what;
        // Either order says the same.
        EXPECT_EQ(pictureDifference(c.other, white).box, c.box) << c.what;
    }
}

// The log line names the widget drawn where the drawings differ, with those around it, by
// object name or else by accessible name, and what a label says; a packed drawing comes back pixel for pixel.
TEST(PictureDifferenceTest, SaysWhereAndUnderWhichWidget)
{
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.resize(200, 120);
    auto *bar = new QWidget(&window);
    bar->setObjectName(QStringLiteral("searchBar"));
    bar->setGeometry(0, 0, 200, 40);
    auto *field = new QLabel(QStringLiteral("会"), bar);
    field->setObjectName(QStringLiteral("searchField"));
    field->setGeometry(10, 5, 120, 30);
    auto *hint = new QLabel(QStringLiteral("空空如也"), &window);
    hint->setAccessibleName(QStringLiteral("empty hint"));
    hint->setGeometry(20, 60, 160, 40);
    window.show();

    const QImage before = window.grab().toImage();
    QImage caret = before;
    QPainter(&caret).fillRect(QRect(40, 10, 1, 20), Qt::black);
    const QString line = describeDifference(&window, before, caret);
    EXPECT_EQ(line,
        QStringLiteral("20 pixels in 1x20+40+10, under QLabel#searchField saying \"会\" in QWidget#searchBar in "
                       "QWidget#window"));

    EXPECT_EQ(widgetUnder(&window, QRect(30, 70, 10, 10)),
        QStringLiteral("QLabel \"empty hint\" saying \"空空如也\" in QWidget#window"));
    EXPECT_EQ(widgetUnder(&window, QRect(190, 110, 4, 4)), QStringLiteral("QWidget#window"));
    EXPECT_EQ(describeDifference(&window, before, before), QStringLiteral("no pixel differs"));

    EXPECT_EQ(unpackPicture(packPicture(caret)), caret.convertToFormat(QImage::Format_RGB32));
}

} // namespace
} // namespace tarnwick::shots
