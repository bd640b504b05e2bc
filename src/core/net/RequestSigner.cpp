/*
 * Builds the signed header fields of an API request. `headers` has `signingText` join the
 * identity, the fixed device fields and the request's parameters, then `sign` hashes that text
 * with the constant. The parameter values become text through `valueText`, which leaves fractional
 * numbers to `doubleText`. Nothing is kept between calls, so equal input gives equal headers. A
 * field that is both signed and sent must be formatted the same way in both places.
 */
#include "core/net/RequestSigner.h"

#include <QCborValue>
#include <QCryptographicHash>
#include <QJsonArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarnwick {

namespace {
// The upper case matters beyond looks: `sign` hashes this text again, and lower-case digits would
// give another result.
QString md5Upper(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

// These go into both the signed text and the headers, so both must read them from here.
const QString kModel = QStringLiteral("windows");
const QString kBrand = QStringLiteral("windows");
const QString kManufacturer = QStringLiteral("unknown");
const QString kChannel = QStringLiteral("unknown");
const QString kSdkVersion = QStringLiteral("unknown");
} // namespace

QString RequestSigner::doubleText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // The sign is taken off first, so the digits below belong to a positive number; negative zero
    // keeps its sign and gives "-0.0".
    QString sign = std::signbit(value) ? QStringLiteral("-") : QString();
    value = std::fabs(value);
    if (value == 0) {
        return sign + QStringLiteral("0.0");
    }
    // Shortest round-trip digits and the exponent: "d.ddde±x".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    // The exponent text carries a sign and at least two digits, such as "+03" or "-07".
    const int exponent = std::stoi(std::string(text.substr(e + 1)));
    const int k = int(digits.size());
    // 1500 arrives as "1.5e+03": the digits are "15", k is 2 and n is 4.
    const int n = exponent + 1; // value = 0.d1d2...dk x 10^n
    QString out;
    // Whole numbers: the digits are padded with n - k zeros, so 1500 gives "1500.0". The largest n
    // here is 21, so 1e20 is written out and 1e21 is not.
    if (k <= n && n <= 21) {
        out = QString::fromLatin1(digits) + QString(n - k, QLatin1Char('0')) + QStringLiteral(".0");
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 12.5 has the digits "125" and n = 2, which gives
        // "12." and "5".
        out = QString::fromLatin1(digits.substr(0, std::size_t(n))) + QLatin1Char('.')
            + QString::fromLatin1(digits.substr(std::size_t(n)));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.001 has n = -2, so two zeros go before the digit. 1e-6 has n = -5 and
        // still comes here, while 1e-7 has n = -6 and takes the exponent form.
        out = QStringLiteral("0.") + QString(-n, QLatin1Char('0')) + QString::fromLatin1(digits);
    } else {
        // Exponent form, with no leading zeros in the exponent and no ".0" after a single digit:
        // 1.5e-7 gives "1.5e-7" and 1e21 gives "1e+21".
        out = QChar::fromLatin1(digits[0]);
        if (k > 1) {
            out += QLatin1Char('.') + QString::fromLatin1(digits.substr(1));
        }
        out += QStringLiteral("e") + (n - 1 >= 0 ? QStringLiteral("+") : QString()) + QString::number(n - 1);
    }
    return sign + out;
}

QString RequestSigner::valueText(const QJsonValue &value, bool nested)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // A null parameter therefore still appears in the signed text, as "&key=" with nothing
        // after it.
        return nested ? QStringLiteral("null") : QString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // QJsonValue keeps whole numbers given or parsed as integers apart from doubles.
        const QCborValue cbor = QCborValue::fromJsonValue(value);
        if (cbor.isInteger()) {
            return QString::number(cbor.toInteger());
        }
        return doubleText(value.toDouble());
    }
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue &element : value.toArray()) {
            // Elements are written without quotes, so the list of 1, null and the text a becomes
            // "[1, null, a]".
            parts.append(valueText(element, true));
        }
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList parts;
        for (auto it = object.begin(); it != object.end(); ++it) {
            parts.append(it.key() + QStringLiteral(": ") + valueText(it.value(), true));
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return QString();
}

QString RequestSigner::encodeIfContainsChinese(const QString &value)
{
    const QString trimmed = value.trimmed();
    // One ideograph is enough to encode the whole text, Latin letters included: "中" becomes
    // "5Lit", while " abc " is only trimmed to "abc".
    const bool hasIdeograph = std::any_of(trimmed.begin(), trimmed.end(),
        [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5; });
    if (trimmed.isEmpty() || !hasIdeograph) {
        return trimmed;
    }
    return QString::fromLatin1(trimmed.toUtf8().toBase64());
}

// The order is by code unit and not by language rules: "B" comes before "a", and "a" before "ab".
QStringList RequestSigner::sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    // QString's operator< compares UTF-16 code units, and a prefix sorts before its extensions.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a < b; });
    return keys;
}

QString RequestSigner::signingText(
    const Identity &identity, ApiMethod method, const QJsonObject &params, const QJsonObject &data)
{
    // The order of the fields is part of the signature, and values are joined as they are, without
    // percent-encoding.
    QString text = QStringLiteral("userId=") + QString::number(identity.userId) + QStringLiteral("&token=")
        + identity.token + QStringLiteral("&timestamp=") + QString::number(identity.timestampMs)
        + QStringLiteral("&package=") + QLatin1StringView(kPackage) + QStringLiteral("&appVersion=")
        + identity.appVersion + QStringLiteral("&deviceId=") + identity.deviceId + QStringLiteral("&model=")
        + encodeIfContainsChinese(kModel) + QStringLiteral("&brand=") + encodeIfContainsChinese(kBrand)
        + QStringLiteral("&manufacturer=") + encodeIfContainsChinese(kManufacturer)
        + QStringLiteral("&channel=") + kChannel + QStringLiteral("&sdkVersion=") + kSdkVersion
        + QStringLiteral("&apiVersion=") + QLatin1StringView(kApiVersion);
    // Stays null for the other methods, whose parameters are not signed.
    const QJsonObject *signedParameters = nullptr;
    if (method == ApiMethod::GET) {
        signedParameters = &params;
    } else if (method == ApiMethod::POST) {
        signedParameters = &data;
    }
    if (signedParameters) {
        // A GET with b = 2 and a = "x" adds "&a=x&b=2", whatever order the caller used.
        for (const QString &key : sortedKeys(*signedParameters)) {
            text += QLatin1Char('&') + key + QLatin1Char('=') + valueText(signedParameters->value(key));
        }
    }
    return text;
}

QString RequestSigner::sign(const QString &signingText, const QString &constant)
{
    // The constant is appended to the 32 digits of the first hash, not to the signing text itself.
    return md5Upper(md5Upper(signingText) + constant);
}

RequestSigner::Headers RequestSigner::headers(const Identity &identity, ApiMethod method,
    const QJsonObject &params, const QJsonObject &data, const QString &constant)
{
    // Signed from the same identity that fills the fields below, so the timestamp and token sent
    // are the ones that were signed.
    const QString signature = sign(signingText(identity, method, params, data), constant);
    return {
        { "userId", QString::number(identity.userId) },
        { "token", identity.token },
        { "timestamp", QString::number(identity.timestampMs) },
        { "package", QString::fromLatin1(kPackage) },
        { "appVersion", identity.appVersion },
        { "deviceId", identity.deviceId },
        { "deviceType", QString::number(kDeviceType) },
        { "model", encodeIfContainsChinese(kModel) },
        { "brand", encodeIfContainsChinese(kBrand) },
        { "manufacturer", encodeIfContainsChinese(kManufacturer) },
        { "channel", kChannel },
        { "sdkVersion", kSdkVersion },
        { "apiVersion", QString::fromLatin1(kApiVersion) },
        { "sign", signature },
    };
}

} // namespace tarnwick
