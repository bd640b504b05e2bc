#pragma once

#include "core/net/ApiMethod.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

namespace tarnwick {

// The header fields every API request carries and their signature:
//   sign = UPPER(MD5(UPPER(MD5(signing text)) + signing constant))
// The signing text is the fixed fields in table order ("deviceType" left out), then "&key=value"
// for each request parameter (the query of a GET, the body of a POST, nothing for DELETE/PUT) in
// ascending UTF-16 order of the keys. The constant comes from configuration and is never sent,
// logged or kept anywhere else.
class RequestSigner
{
public:
    // The varying inputs of one request's fields.
    struct Identity
    {
        qint64 userId = -1;
        QString token;
        qint64 timestampMs = 0;
        QString appVersion;
        QString deviceId = QStringLiteral("xxx");
    };
    using Headers = QList<std::pair<QByteArray, QString>>;

    static constexpr const char *kPackage = "com.veltrane.tarnwick.windows";
    static constexpr const char *kApiVersion = "v20241019";
    static constexpr int kDeviceType = 3;

    // The fourteen header fields in their fixed order, "sign" last.
    static Headers headers(const Identity &identity, ApiMethod method, const QJsonObject &params,
        const QJsonObject &data, const QString &constant);
    // The text that is signed.
    static QString signingText(
        const Identity &identity, ApiMethod method, const QJsonObject &params, const QJsonObject &data);
    // 32 upper-case hexadecimal digits.
    static QString sign(const QString &signingText, const QString &constant);
    // The text of one parameter value: text raw, integers in decimal, booleans, doubles in their
    // shortest form, null as "" at the top and "null" inside containers, lists as "[a, b]" and
    // maps as "{k: v}" in the map's own order. QJsonValue holds a whole double as an integer, and
    // the body and query carry it as one ("2"), so it is signed as one: the server signs what it
    // receives.
    static QString valueText(const QJsonValue &value, bool nested = false);
    // The shortest decimal text of a double that reads back to it, whole numbers keeping ".0",
    // exponent form outside 1e-6 <= |d| < 1e21 ("1e+21", "1e-7").
    static QString doubleText(double value);
    // Trimmed; replaced by the Base64 of its UTF-8 bytes when it holds a CJK ideograph
    // (U+4E00-U+9FA5).
    static QString encodeIfContainsChinese(const QString &value);
    // The keys in ascending order of their UTF-16 code units (a prefix first).
    static QStringList sortedKeys(const QJsonObject &object);
};

} // namespace tarnwick
