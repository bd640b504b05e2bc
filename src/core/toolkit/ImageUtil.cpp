/*
 * Loads pictures over the network for display and saves batches of them to the picture folder.
 * Both paths check an address with AddressRule before a fetcher sees it, then use the installed
 * fetcher or, when the slot is empty, a new network one. Saving hands the fetched bytes to a saver
 * chosen the same way. Failure travels as a missing value from fetchers and as an error text from
 * savers, and downloadImages gathers both into one message.
 */
#include "core/toolkit/ImageUtil.h"

#include "core/base/LogUtil.h"
#include "core/toolkit/AddressRule.h"
#include "core/toolkit/ToastUtil.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

namespace tarnwick {

namespace {
class NetworkImageFetcher : public ImageFetcher
{
public:
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
    {
        return fetchWithProgress(std::move(url), {});
    }

    QCoro::Task<std::optional<QByteArray>> fetchWithProgress(QUrl url, Progress progress) override
    {
        QNetworkRequest request(url);
        // PreferCache accepts a cached copy even when it has expired, so the network is used only
        // for pictures the cache lacks.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // In milliseconds. A transfer that stalls this long is aborted, which ends the wait below
        // with an error instead of leaving it pending.
        request.setTransferTimeout(30000);
        std::unique_ptr<QNetworkReply> reply(manager().get(request));
        if (progress) {
            // The reply is also the context object, so the connection ends with it; the lambda
            // holds its own copy of the callback.
            QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                [progress](qint64 received, qint64 total) { progress(received, total); });
        }
        co_await reply.get();
        if (reply->error() != QNetworkReply::NoError) {
            co_return std::nullopt;
        }
        QByteArray bytes = reply->readAll();
        // A reply that succeeds without a body counts as a failure, so callers never get an empty
        // picture from here.
        if (bytes.isEmpty()) {
            co_return std::nullopt;
        }
        co_return bytes;
    }

private:
    // One manager serves every fetcher instance, since default fetchers are made afresh for each
    // call while the disk cache and connections should be shared. It is created on first use and
    // never deleted; the cache belongs to it.
    static QNetworkAccessManager &manager()
    {
        static QNetworkAccessManager *nam = [] {
            auto *m = new QNetworkAccessManager;
            auto *cache = new QNetworkDiskCache(m);
            cache->setCacheDirectory(
                QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
            m->setCache(cache);
            return m;
        }();
        return *nam;
    }
};

class PictureFolderSaver : public GallerySaver
{
public:
    QCoro::Task<QString> save(QByteArray bytes, QString fileName) override
    {
        QDir dir(ImageUtil::picturesFolder());
        // Creates the folder itself with any missing parents, and also succeeds when it already
        // exists.
        if (!dir.mkpath(QStringLiteral("."))) {
            co_return QStringLiteral("无法创建文件夹 ") + dir.path();
        }
        // Another save may take the name between the check and the write; NewOnly refuses
        // to replace it, and the next free name is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QFile file(dir.filePath(AddressRule::uniqueFileName(dir, fileName)));
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                // An existing file means the name was taken in between, so another is chosen. Any
                // other reason, such as missing write permission, would not go away by retrying
                // and is reported at once.
                if (file.exists()) {
                    continue;
                }
                co_return file.errorString();
            }
            // Writes are buffered, so an error such as a full disk may appear only at the flush.
            // The partial file is then removed rather than left as a broken picture.
            if (file.write(bytes) != bytes.size() || !file.flush()) {
                const QString error = file.errorString();
                file.remove();
                co_return error;
            }
            co_return QString();
        }
        co_return QStringLiteral("文件名已被占用");
    }
};

std::shared_ptr<ImageFetcher> &fetcherSlot()
{
    static std::shared_ptr<ImageFetcher> f;
    return f;
}
std::shared_ptr<GallerySaver> &saverSlot()
{
    static std::shared_ptr<GallerySaver> s;
    return s;
}

// The name to save under: the address's last segment, with an extension from the image's own
// type when it has none.
QString saveName(const QUrl &url, const QByteArray &bytes)
{
    QString name = AddressRule::fileNameFromUrl(url);
    if (!name.contains(u'.')) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The type is read from the bytes, not the address, and needs the buffer open for reading.
        // A segment "photo" holding PNG data becomes "photo.png"; unrecognised data leaves the
        // name without an extension.
        const QByteArray format = QImageReader::imageFormat(&buffer);
        if (!format.isEmpty()) {
            name = AddressRule::sanitizeFileName(name + u'.' + QString::fromLatin1(format.toLower()));
        }
    }
    return name;
}
} // namespace

QString ImageUtil::buildDisplayUrl(const QString &url)
{
    // Finding the parameter already there makes a second call harmless. Otherwise "a.png" gets "?"
    // before the parameter and "a.png?x=1" gets "&".
    if (url.isEmpty() || url.contains(kThumbnailParameter)) {
        return url;
    }
    return url + (url.contains(u'?') ? u'&' : u'?') + kThumbnailParameter;
}

QString ImageUtil::picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
        + QStringLiteral("/tarnwick/images");
}

namespace {
std::shared_ptr<ImageFetcher> currentFetcher()
{
    return fetcherSlot() ? fetcherSlot() : std::make_shared<NetworkImageFetcher>();
}
} // namespace

QCoro::Task<std::optional<QByteArray>> ImageUtil::fetchImage(QString address, ImageFetcher::Progress progress)
{
    const QUrl url(address);
    if (!AddressRule::mayLoadPicture(url)) {
        co_return std::nullopt;
    }
    // The local shared pointer keeps the fetcher alive while this coroutine is suspended, even if
    // setFetcher replaces it meanwhile.
    std::shared_ptr<ImageFetcher> fetcher = currentFetcher();
    if (progress) {
        co_return co_await fetcher->fetchWithProgress(url, std::move(progress));
    }
    co_return co_await fetcher->fetch(url);
}

void ImageUtil::setFetcher(std::shared_ptr<ImageFetcher> fetcher)
{
    fetcherSlot() = std::move(fetcher);
}

void ImageUtil::setSaver(std::shared_ptr<GallerySaver> saver)
{
    saverSlot() = std::move(saver);
}

QCoro::Task<bool> ImageUtil::downloadImages(QStringList urls)
{
    // Both helpers are picked once, so the whole batch uses the same pair even if one is replaced
    // during a wait.
    std::shared_ptr<ImageFetcher> fetcher
        = fetcherSlot() ? fetcherSlot() : std::make_shared<NetworkImageFetcher>();
    std::shared_ptr<GallerySaver> saver = saverSlot() ? saverSlot() : std::make_shared<PictureFolderSaver>();
    ToastUtil::show(QStringLiteral("下载中"));
    QStringList failures;
    for (const QString &address : urls) {
        const QUrl url(address);
        std::optional<QByteArray> bytes;
        if (AddressRule::mayLoadPicture(url)) {
            bytes = co_await fetcher->fetch(url);
        }
        // Covers a refused address, a failed fetch and a fetcher that yields empty bytes. The loop
        // goes on, so one bad picture does not stop the others.
        if (!bytes || bytes->isEmpty()) {
            LogUtil::d(QStringLiteral("getNetworkImageData null ") + address);
            failures << address;
            continue;
        }
        const QString error = co_await saver->save(*bytes, saveName(url, *bytes));
        if (error.isEmpty()) {
            LogUtil::d(QStringLiteral("下载成功 ") + address);
        } else {
            LogUtil::d(QStringLiteral("下载失败 ") + address);
            failures << QStringLiteral("imgUrl:") + error + QStringLiteral(". ");
        }
    }
    // The loading indicator goes before the result is shown. An empty list also gets here without
    // failures and ends as a success.
    ToastUtil::dismiss();
    if (!failures.isEmpty()) {
        ToastUtil::showError(failures.join(u'\n'));
        co_return false;
    }
    ToastUtil::showSuccess(QStringLiteral("下载完成"));
    co_return true;
}

} // namespace tarnwick
