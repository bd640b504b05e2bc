#pragma once

#include "core/toolkit/ImageUtil.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QStringList>

namespace tarnwick::test {

// A picture's bytes as a server sends them: a PNG of one colour (transparent ones included).
inline QByteArray pictureBytes(const QColor &colour = Qt::darkGreen, const QSize &size = QSize(8, 8))
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Stands in for the network (ImageUtil::setFetcher): notes every address asked for and answers
// each with a picture, or with nothing when `answers` is off.
struct RecordingImageFetcher : ImageFetcher
{
    explicit RecordingImageFetcher(bool answers = false)
        : answers(answers)
    {
    }
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
    {
        asked << url.toString();
        if (!answers) {
            co_return std::nullopt;
        }
        co_return pictureBytes();
    }
    bool answers;
    QStringList asked;
};

} // namespace tarnwick::test
