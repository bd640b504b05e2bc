/*
 * Puts local image files into the storage bucket and reports their public addresses. One call to
 * the API server fetches temporary credentials for a whole batch; each file then gets a fresh key,
 * a detected content type and its own signed PUT. The signature covers the method, path, chosen
 * headers and a time window, so what is signed must match what is sent. A failed file is reported
 * and skipped, and the loop goes on.
 */
#include "core/net/CosUtil.h"

#include "core/account/UserInfo.h"
#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/net/ApiConfig.h"
#include "core/net/DioManager.h"
#include "core/net/RedirectGuard.h"
#include "core/net/TempCosEntity.h"
#include "core/toolkit/ToastUtil.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>

namespace tarnwick {

namespace {
// How long one upload's authorisation is valid.
constexpr qint64 kSignValiditySec = 600;
// An upload that receives nothing for this long is given up.
constexpr int kTransferTimeoutMs = 60000;

// Takes the key first, whereas Qt's hash() takes the message first. The result is lower-case hex
// text, and authorization() uses that text itself as the key of its second round.
QByteArray hmacSha1Hex(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toHex();
}

QNetworkAccessManager &network()
{
    // Created on first use and kept for the life of the process, so uploads share one manager and
    // its connections.
    static QNetworkAccessManager *manager = new QNetworkAccessManager();
    return *manager;
}

} // namespace

QCoro::Task<CosUtil::PutResult> CosUtil::putObject(
    TempCosCredentials credentials, QString key, QByteArray bytes, QString contentType)
{
    QUrl url = ApiConfig::current().storageUploadBase();
    url.setPath(url.path() + QLatin1Char('/') + key);
    QString host = url.host();
    // QUrl gives -1 when the address names no port. An explicit one belongs in the signed host, as
    // in "localhost:9000", because the Host header carries it too.
    if (url.port() != -1) {
        host += QLatin1Char(':') + QString::number(url.port());
    }
    // These values are signed, so the content type must be the one set on the request below and
    // the length that of the bytes sent.
    const QMap<QString, QString> signedHeaders { { QStringLiteral("content-length"), QString::number(bytes.size()) },
        { QStringLiteral("content-type"), contentType }, { QStringLiteral("host"), host } };
    // The signature counts in whole seconds: a clock of 1700000000999 ms gives a start of
    // 1700000000 and an end of 1700000600.
    const qint64 start = Clock::instance().nowMs() / 1000;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("Authorization",
        CosUtil::authorization(credentials.tmpSecretId, credentials.tmpSecretKey, "PUT",
            url.path(QUrl::FullyEncoded), signedHeaders, start, start + kSignValiditySec)
            .toUtf8());
    request.setRawHeader("x-cos-security-token", credentials.sessionToken.value().toUtf8());
    // The signature and the security token stay with the bucket's own origin.
    RedirectGuard::prepare(request);
    QNetworkReply *reply = network().put(request, bytes);
    bool redirectRefused = false;
    RedirectGuard::watch(reply, url, [&redirectRefused](const QUrl &) { redirectRefused = true; });
    // The wait has no limit of its own; the transfer timeout set on the request ends a stalled
    // upload.
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    PutResult upload;
    upload.ok = status == 200 && !redirectRefused;
    if (redirectRefused) {
        upload.failure = QStringLiteral("redirected to another host");
    } else if (!upload.ok) {
        // The status is 0 when no HTTP answer came, and then the network error is the only
        // explanation there is.
        upload.failure = status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
    }
    reply->deleteLater();
    co_return upload;
}

// The random tail keeps two keys made for one user within the same millisecond apart, which
// matters when a batch is uploaded in a quick loop.
QString CosUtil::objectKey(qint64 userId)
{
    static const QString kAlphabet
        = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString random;
    for (int i = 0; i < 10; ++i) {
        // The upper bound is exclusive, so the index runs from 0 to 61 over the 62 characters.
        random.append(kAlphabet.at(QRandomGenerator::global()->bounded(int(kAlphabet.size()))));
    }
    return QString::number(userId) + QLatin1Char('/') + QString::number(Clock::instance().nowMs()) + random
        + QStringLiteral(".png");
}

// There is no random tail here, so two calls for one user within the same millisecond give the
// same key.
QString CosUtil::avatarKey(qint64 userId)
{
    return QString::number(userId) + QLatin1Char('/') + QString::number(Clock::instance().nowMs())
        + QStringLiteral(".png");
}

// Signs in two rounds: the secret key and the time window give a derived key, and that key signs a
// digest of the request. Changing a separator, the order of the fields or a header value changes
// the signature.
QString CosUtil::authorization(const QString &secretId, const QString &secretKey, const QByteArray &method,
    const QString &path, const QMap<QString, QString> &headers, qint64 startSec, qint64 endSec)
{
    // The window is written as start and end joined by a semicolon, such as
    // "1700000000;1700000600", and goes into the derived key, the signed text and the result.
    const QByteArray keyTime = QByteArray::number(startSec) + ';' + QByteArray::number(endSec);
    QByteArrayList names;
    QByteArrayList pairs;
    // QMap keeps the names in ascending order, as the scheme wants.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toLower().toUtf8();
        names.append(name);
        pairs.append(name + '=' + QUrl::toPercentEncoding(it.value()));
    }
    // Four fields, each ended by a newline: method, path, query parameters and headers. The double
    // newline closes the path and an empty parameter list, matching the empty q-url-param-list
    // below.
    const QByteArray httpString = method.toLower() + '\n' + path.toUtf8() + "\n\n" + pairs.join('&') + '\n';
    const QByteArray stringToSign = "sha1\n" + keyTime + '\n'
        + QCryptographicHash::hash(httpString, QCryptographicHash::Sha1).toHex() + '\n';
    const QByteArray signKey = hmacSha1Hex(secretKey.toUtf8(), keyTime);
    const QByteArray signature = hmacSha1Hex(signKey, stringToSign);
    // The four values are filled in by a single arg() call, so a percent sign within one of them
    // is not taken for a placeholder.
    return QStringLiteral("q-sign-algorithm=sha1&q-ak=%1&q-sign-time=%2&q-key-time=%2&q-header-list=%3"
                          "&q-url-param-list=&q-signature=%4")
        .arg(secretId, QString::fromLatin1(keyTime), QString::fromLatin1(names.join(';')),
            QString::fromLatin1(signature));
}

QCoro::Task<QStringList> CosUtil::uploadDescriptionImages(QStringList paths)
{
    QStringList uploaded;
    if (paths.isEmpty()) {
        co_return uploaded;
    }
    const qint64 userId = globalProviderContainer().read(userInfoProvider).value().userId;
    ToastUtil::show(QStringLiteral("准备上传"));
    // Checked before the server is asked, so no credentials are fetched that could not be used.
    if (!ApiConfig::current().isStorageConfigured()) {
        LogUtil::w(QStringLiteral("image upload refused: ") + ApiConfig::current().storageProblem);
        ToastUtil::showError(QStringLiteral("未配置图片存储，无法上传图片"));
        ToastUtil::dismiss();
        co_return uploaded;
    }
    const BaseEntity<TempCosEntity> result = co_await DioManager::instance().request<TempCosEntity>(
        ApiMethod::GET, QStringLiteral("/other/getCosInfoSubImage/v1"));
    LogUtil::d(QStringLiteral("result: code=%1, msg=%2").arg(result.code).arg(result.message));
    // A reply may carry code 200 and still have no data, because a null "data" decodes to an empty
    // optional; the dereference below needs both tests.
    if (result.code != 200 || !result.data) {
        ToastUtil::showError(result.message);
        ToastUtil::dismiss();
        co_return uploaded;
    }
    const TempCosCredentials credentials = result.data->credentials;
    // The trailing slash is dropped because one is added when the key is joined on.
    const QString publicBase = ApiConfig::current().storagePublicUrl.toString(QUrl::StripTrailingSlash);
    QMimeDatabase mimes;
    for (const QString &path : paths) {
        // Without a slash lastIndexOf() gives -1, so the cut starts at 0 and the whole path is the
        // name.
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        ToastUtil::show(QStringLiteral("正在上传\n") + name);
        const QString key = objectKey(userId);
        QFile file(path);
        PutResult upload;
        if (!file.open(QIODevice::ReadOnly)) {
            upload.failure = file.errorString();
        } else {
            const QByteArray bytes = file.readAll();
            file.close();
            // The type of what the file holds, whatever its name or the key's ending say.
            QMimeType type = mimes.mimeTypeForData(bytes);
            // The default type means the content was not recognised; the file name's ending is
            // then the next best hint.
            if (type.isDefault()) {
                type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
            }
            const QString typeName = type.name();
            upload = co_await putObject(credentials, key, bytes, typeName);
        }
        // The list can be shorter than `paths`, so a caller cannot pair the two by index.
        if (upload.ok) {
            uploaded.append(publicBase + QLatin1Char('/') + key);
            ToastUtil::showSuccess(QStringLiteral("上传成功"));
        } else {
            LogUtil::d(QStringLiteral("upload of ") + name + QStringLiteral(" failed: ") + upload.failure);
            ToastUtil::showError(QStringLiteral("上传失败\n") + name);
        }
        ToastUtil::dismiss();
    }
    co_return uploaded;
}

} // namespace tarnwick
