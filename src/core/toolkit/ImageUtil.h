#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <memory>
#include <optional>

namespace tarnwick {

// Gets an image's bytes (through the network cache); nothing when it cannot.
class ImageFetcher
{
public:
    // The bytes received so far and the whole size (-1 while the size is not known).
    using Progress = std::function<void(qint64 received, qint64 total)>;

    virtual ~ImageFetcher() = default;
    virtual QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) = 0;
    // The same, telling `progress` how far it got; a fetcher that cannot tell says nothing.
    virtual QCoro::Task<std::optional<QByteArray>> fetchWithProgress(QUrl url, Progress progress)
    {
        Q_UNUSED(progress);
        return fetch(std::move(url));
    }
};

// Stores an image in the user's picture library; yields the error text, empty on success.
class GallerySaver
{
public:
    virtual ~GallerySaver() = default;
    virtual QCoro::Task<QString> save(QByteArray bytes, QString fileName) = 0;
};

// Image addresses of the object store: thumbnails and saving images to the picture library.
class ImageUtil
{
public:
    static inline const QString kThumbnailParameter = QStringLiteral("imageView2/1/w/512/h/512");

    // The thumbnail address: the thumbnail request appended after "?" (or "&" when the address
    // has a query already). Empty addresses and thumbnail addresses come back unchanged.
    static QString buildDisplayUrl(const QString &url);

    // Saves the images one after the other into "Pictures/tarnwick/images" under the loading
    // indicator "下载中"; yields true when all were saved ("下载完成"), else false after one
    // error card listing the failures, one a line. Addresses that the address rule does not
    // allow for pictures fail like an image that cannot be fetched. A file never replaces
    // another: a taken name gets " (n)" added.
    static QCoro::Task<bool> downloadImages(QStringList urls);

    // An image's bytes for showing it: nothing when the address rule does not allow the address
    // for pictures or the image cannot be had. `progress`, when given, hears how far it got.
    static QCoro::Task<std::optional<QByteArray>> fetchImage(QString url, ImageFetcher::Progress progress = {});

    // Where saved images go: the picture library's "tarnwick/images".
    static QString picturesFolder();

    // Tests replace the network and the picture library; nullptr restores the real ones.
    static void setFetcher(std::shared_ptr<ImageFetcher> fetcher);
    static void setSaver(std::shared_ptr<GallerySaver> saver);
};

} // namespace tarnwick
