/*
 * Checks how a request is signed: fixed identity fields and sorted parameters form a text, the
 * text and a constant give the digest, and the digest closes an ordered header list. The
 * RequestSigner tests pass in a fixed identity, so their results do not depend on stored state.
 * The HeaderTest case goes through DioManager instead and shows that user, token, device and time
 * are picked up anew for each call.
 */
#include "NetTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/net/RequestSigner.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// The expected digest in SignatureVector was computed with this text, so changing one character
// here invalidates it.
const QString kConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
// Order counts, since the whole text is compared. deviceType is absent although it is sent as a
// header, and deviceId reads "xxx" as long as the identity names no device.
const QString kFixed
    = QStringLiteral("&package=com.veltrane.tarnwick.windows&appVersion=100&deviceId=xxx&model=windows"
                     "&brand=windows&manufacturer=unknown&channel=unknown&sdkVersion=unknown"
                     "&apiVersion=v20241019");

// Sets only time and version. The remaining defaults give the user id -1, the empty token and the
// placeholder device id.
RequestSigner::Identity guest()
{
    RequestSigner::Identity identity;
    identity.timestampMs = 1700000000000;
    identity.appVersion = QStringLiteral("100");
    return identity;
}

// The part after the fixed fields.
QString tail(ApiMethod method, const QJsonObject &params, const QJsonObject &data)
{
    const QString text = RequestSigner::signingText(guest(), method, params, data);
    // 21 is the length of "&apiVersion=v20241019"; change both together if the version changes.
    return text.mid(text.indexOf(QStringLiteral("&apiVersion=v20241019")) + 21);
}
} // namespace

// The signing text starts with the guest's fields and appends the signed parameters by key.
TEST(RequestSignerTest, SigningText)
{
    // Without parameters the text ends right after apiVersion, with no trailing separator.
    EXPECT_EQ(RequestSigner::signingText(guest(), ApiMethod::GET, {}, {}),
        QStringLiteral("userId=-1&token=&timestamp=1700000000000") + kFixed);
    struct Case
    {
        const char *what;
        ApiMethod method;
        QJsonObject params;
        QJsonObject data;
        // Holds just the part after the fixed fields; an empty text means that nothing was
        // appended.
        QString expected;
    };
    // GET signs its query, POST its body, DELETE and PUT neither. Keys compare by character code,
    // so "B" precedes "a" and "code" precedes "codeType". A null is empty at the top level but
    // "null" inside a list, and nested values are written without quotes.
    const QList<Case> cases {
        { "query sorted", ApiMethod::GET, { { "todoIndexId", "t1" }, { "limit", 50 }, { "offset", 0 } }, {},
            QStringLiteral("&limit=50&offset=0&todoIndexId=t1") },
        { "prefix first", ApiMethod::POST, {}, { { "phone", "p" }, { "codeType", 1 }, { "code", "9" } },
            QStringLiteral("&code=9&codeType=1&phone=p") },
        { "bool and null", ApiMethod::GET, { { "isDebug", false }, { "name", QJsonValue::Null } }, {},
            QStringLiteral("&isDebug=false&name=") },
        { "post query not signed", ApiMethod::POST, { { "q", 1 } }, { { "b", "x" } },
            QStringLiteral("&b=x") },
        { "get body not signed", ApiMethod::GET, { { "q", 1 } }, { { "b", "x" } }, QStringLiteral("&q=1") },
        { "delete fixed only", ApiMethod::DELETE, { { "q", 1 } }, { { "b", "x" } }, QString() },
        { "put fixed only", ApiMethod::PUT, { { "q", 1 } }, { { "b", "x" } }, QString() },
        { "upper case before lower", ApiMethod::GET, { { "b", 1 }, { "B", 2 }, { "a", 3 } }, {},
            QStringLiteral("&B=2&a=3&b=1") },
        { "text raw", ApiMethod::POST, {}, { { "t", "a&b=c 中文" } }, QStringLiteral("&t=a&b=c 中文") },
        { "nested", ApiMethod::POST, {},
            { { "mutations", QJsonArray { QJsonObject { { "a", 1 }, { "b", "x" } } } } },
            QStringLiteral("&mutations=[{a: 1, b: x}]") },
        { "null inside", ApiMethod::POST, {}, { { "l", QJsonArray { QJsonValue::Null, true, 1.5, 2.0 } } },
            QStringLiteral("&l=[null, true, 1.5, 2]") },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tail(c.method, c.params, c.data), c.expected) << c.what;
    }
}

// Doubles print in their shortest form, whole numbers keep ".0", far ones use an exponent.
TEST(RequestSignerTest, DoubleTexts)
{
    // The pairs 1e20 and 1e21, and 0.000001 and 1.5e-7, sit on either side of the switch to
    // exponents. Exponents carry no padding zeros: "1.5e-7", not "1.5e-07".
    const QList<std::pair<double, const char *>> cases {
        { 1.0, "1.0" },
        { 0.1, "0.1" },
        { -2.5, "-2.5" },
        { 100.0, "100.0" },
        { 1e20, "100000000000000000000.0" },
        { 1e21, "1e+21" },
        { 1.5e-7, "1.5e-7" },
        { 0.000001, "0.000001" },
        { 123456.789, "123456.789" },
        { 0.0, "0.0" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(RequestSigner::doubleText(value), QLatin1StringView(text)) << value;
    }
    // QJsonValue keeps a whole double as an integer, and it is sent as one too ("12"), so the
    // signature matches what the server receives.
    EXPECT_EQ(RequestSigner::valueText(QJsonValue(qint64(12))), QStringLiteral("12"));
    EXPECT_EQ(RequestSigner::valueText(QJsonValue(12.0)), QStringLiteral("12"));
    // A value with a fraction keeps it.
    EXPECT_EQ(RequestSigner::valueText(QJsonValue(12.25)), QStringLiteral("12.25"));
}

// sign = UPPER(MD5(UPPER(MD5(text)) + constant)), checked against an independent computation.
TEST(RequestSignerTest, SignatureVector)
{
    const QString text = RequestSigner::signingText(
        guest(), ApiMethod::GET, { { "todoIndexId", "t1" }, { "limit", 50 }, { "offset", 0 } }, {});
    // The parameters are the same as in the "query sorted" row, so a failure here but not there
    // points to the digest step.
    EXPECT_EQ(RequestSigner::sign(text, kConstant), QStringLiteral("448ADEC2E4DB352F54D81F799C3AC995"));
    const RequestSigner::Headers headers
        = RequestSigner::headers(guest(), ApiMethod::POST, {}, {}, kConstant);
    QStringList names;
    for (const auto &[name, value] : headers) {
        names.append(QString::fromLatin1(name));
    }
    // The order is fixed, and other checks rely on it by index: 0 is userId, 1 token, 2 timestamp,
    // 5 deviceId, 6 deviceType, and sign comes last.
    EXPECT_EQ(names,
        (QStringList { "userId", "token", "timestamp", "package", "appVersion", "deviceId", "deviceType",
            "model", "brand", "manufacturer", "channel", "sdkVersion", "apiVersion", "sign" }));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(headers.last().second).hasMatch());
    EXPECT_EQ(headers.at(6).second, QStringLiteral("3"));
}

// Text without Chinese is only trimmed. Chinese text becomes the Base64 of its UTF-8 bytes: two
// characters make six bytes and so eight letters, without padding.
TEST(RequestSignerTest, ChineseValuesAreEncoded)
{
    EXPECT_EQ(RequestSigner::encodeIfContainsChinese(QStringLiteral(" windows ")), QStringLiteral("windows"));
    EXPECT_EQ(RequestSigner::encodeIfContainsChinese(QStringLiteral("华为")), QStringLiteral("5Y2O5Li6"));
    EXPECT_EQ(RequestSigner::encodeIfContainsChinese(QString()), QString());
}

// Adds nothing to NetTest; it gives the header tests a suite name of their own.
class HeaderTest : public NetTest
{
};

// The header reads the user, the cached token, the device and the clock at each request.
TEST_F(HeaderTest, FieldsComeFromTheStores)
{
    ScopedFakeClock clock(1700000000123);
    // Taken before signing in, to serve as the baseline for the comparison at the end.
    const RequestSigner::Headers asGuest = DioManager::instance().getHeader(ApiMethod::GET, {}, {});
    EXPECT_EQ(asGuest.at(0).second, QStringLiteral("-1"));
    EXPECT_EQ(asGuest.at(1).second, QString());
    EXPECT_EQ(asGuest.at(2).second, QStringLiteral("1700000000123"));
    EXPECT_EQ(asGuest.at(5).second, QStringLiteral("xxx"));

    signIn(42, QStringLiteral("secret-token"));
    setDevice(QStringLiteral("dev-1"));
    const RequestSigner::Headers signedIn = DioManager::instance().getHeader(ApiMethod::GET, {}, {});
    EXPECT_EQ(signedIn.at(0).second, QStringLiteral("42"));
    EXPECT_EQ(signedIn.at(1).second, QStringLiteral("secret-token"));
    EXPECT_EQ(signedIn.at(5).second, QStringLiteral("dev-1"));
    // The clock has not moved between the two calls, so the new signature comes from the changed
    // user, token and device.
    EXPECT_NE(signedIn.last().second, asGuest.last().second);
}
