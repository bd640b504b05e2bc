/*
 * Follows a server reply from raw bytes to what a caller sees: envelope parsing, decoding of its
 * data as nothing, a list or a record, then the result, callbacks and toasts of a full request.
 * The request tests run on a fixture whose scripted client hands out queued raw replies, so a
 * reply has to be queued before each call. The last tests use a real client without configuration
 * and check the rules for server addresses.
 */
#include "NetTestSupport.h"

#include "core/net/TempTokenEntity.h"

#include <QJsonArray>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
Envelope envelopeOf(const char *json)
{
    // QByteArray takes its length from the terminating zero, so a body with an embedded zero byte
    // would be cut short here.
    return Envelope::parse(QByteArray(json));
}
} // namespace

// The envelope needs an integer "code" and a text "msg"; the list form takes an array or nothing.
TEST(EnvelopeTest, Decoding)
{
    // With no "data" key the result still carries code and message, and data stays unset.
    const BaseEntity<NoData> plain = decodeSingle<NoData>(envelopeOf(R"({"code":200,"msg":"ok"})"), {});
    EXPECT_EQ(plain.code, 200);
    EXPECT_EQ(plain.message, QStringLiteral("ok"));
    EXPECT_FALSE(plain.data);

    // Most bodies break a single rule, such as a text code or a missing msg. A fractional code
    // like 200.5 is refused, not cut down to 200.
    for (const char *bad : { R"({"code":"200","msg":"ok"})", R"({"code":200})", R"({"code":200.5,"msg":""})",
             R"({"code":200,"msg":3})", R"([1])", "not json", "" }) {
        EXPECT_THROW(envelopeOf(bad), EnvelopeError) << bad;
    }
    // An empty array, a missing key and null all give a list that is present with size 0, so
    // callers need not tell them apart.
    const Decoder<QJsonObject> object = defaultDecoder<QJsonObject>();
    EXPECT_EQ(
        decodeList<QJsonObject>(envelopeOf(R"({"code":200,"msg":"","data":[]})"), object).data->size(), 0);
    EXPECT_EQ(decodeList<QJsonObject>(envelopeOf(R"({"code":200,"msg":""})"), object).data->size(), 0);
    EXPECT_EQ(
        decodeList<QJsonObject>(envelopeOf(R"({"code":200,"msg":"","data":null})"), object).data->size(), 0);
    EXPECT_EQ(
        decodeList<QJsonObject>(envelopeOf(R"({"code":200,"msg":"","data":[{},{}]})"), object).data->size(),
        2);
    // An object is not taken as a list of one, and a single element of the wrong kind, here the
    // number 1, refuses the whole list.
    EXPECT_THROW(
        decodeList<QJsonObject>(envelopeOf(R"({"code":200,"msg":"","data":{}})"), object), EnvelopeError);
    EXPECT_THROW(
        decodeList<QJsonObject>(envelopeOf(R"({"code":200,"msg":"","data":[1]})"), object), EnvelopeError);
}

// The "data = " part appears only when data is set. An empty message still leaves its label and
// the trailing space.
TEST(EnvelopeTest, TextForms)
{
    EXPECT_EQ(ErrorEntity::networkUnavailable().toString(), QStringLiteral("code = 404, message = "));
    EXPECT_EQ(BaseEntity<NoData>::fromError({ -1, QStringLiteral("x") }).toString(),
        QStringLiteral("code = -1, message = x"));
    const BaseEntity<TempTokenEntity> reply { 200, QStringLiteral("ok"),
        TempTokenEntity { .tempToken = QStringLiteral("q") } };
    EXPECT_EQ(
        reply.toString(), QStringLiteral("code = 200, message = ok, data = TempTokenEntity(tempToken: q)"));
    EXPECT_EQ(apiMethodToString(ApiMethod::POST), QStringLiteral("ApiMethod.POST"));
}

class ClientOutcomeTest : public NetTest
{
protected:
    struct Seen
    {
        int successes = 0;
        QList<ErrorEntity> errors;
    };
    // A form call for a record, recording its callbacks.
    BaseEntity<TempTokenEntity> call(Seen &seen)
    {
        // Both callbacks hold the caller's Seen by reference, so it must outlive the request;
        // drive hands back the finished result before the caller's Seen goes away.
        DioManager::RequestArgs<TempTokenEntity> args;
        args.success = [&seen](const TempTokenEntity &) { ++seen.successes; };
        args.error = [&seen](const ErrorEntity &e) { seen.errors.append(e); };
        return drive(
            dio.request<TempTokenEntity>(ApiMethod::GET, QStringLiteral("/account/pcGetTempToken"), args));
    }
    ScriptedDio dio;
};

// What each kind of reply completes with, which callback runs and when a toast appears.
TEST_F(ClientOutcomeTest, OutcomeTable)
{
    using Kind = DioManager::RawReply::Kind;
    // One row: the raw reply, then the expected code, message, callback counts and whether a toast
    // shows. The label is printed when a check fails.
    struct Case
    {
        const char *what;
        DioManager::RawReply raw;
        int code;
        QString message;
        int successes;
        int errors;
        bool toast;
    };
    // The code has different sources. "refused" takes 20002 from the envelope although the HTTP
    // status is 200, "no content" takes the status 204 itself, and "transport" gives -1 with the
    // 502 kept only in the text. "offline" gives 404 and runs neither callback. Only bodies that
    // cannot be decoded raise a toast.
    const QList<Case> cases {
        { "record", { Kind::Ok, 200, {}, R"({"code":200,"msg":"ok","data":{"tempToken":"q"}})" }, 200, "ok",
            1, 0, false },
        { "refused", { Kind::Ok, 200, {}, R"({"code":20002,"msg":"登录失效"})" }, 20002, "登录失效", 0, 1,
            false },
        { "offline", { Kind::Offline, 0, {}, {} }, 404, "", 0, 0, false },
        { "no content", { Kind::OtherSuccess, 204, "No Content", {} }, 204, "No Content", 0, 1, false },
        { "no status text", { Kind::OtherSuccess, 202, {}, {} }, 202, "error", 0, 1, false },
        { "transport", { Kind::Failure, 502, "HTTP 502 Bad Gateway", {} }, -1, "HTTP 502 Bad Gateway", 0, 1,
            false },
        { "record missing", { Kind::Ok, 200, {}, R"({"code":200,"msg":"ok","data":null})" }, -1,
            "服务器返回的数据无法读取", 0, 1, true },
        { "wrong record", { Kind::Ok, 200, {}, R"({"code":200,"msg":"ok","data":{"tempToken":1}})" }, -1,
            "服务器返回的数据无法读取", 0, 1, true },
        { "not json", { Kind::Ok, 200, {}, "<html>" }, -1, "服务器返回的数据无法读取", 0, 1, true },
    };
    for (const Case &c : cases) {
        // The fixture's list gathers toasts for the whole test, so each row has to start from an
        // empty one.
        toasts.clear();
        // One reply is queued per row; a second exchange in the same call would get "no scripted
        // reply" instead.
        dio.replyRaw(c.raw);
        Seen seen;
        const BaseEntity<TempTokenEntity> result = call(seen);
        EXPECT_EQ(result.code, c.code) << c.what;
        // The text is skipped only for a row with code -1 and no message. The offline row is still
        // compared, since its code is 404.
        if (c.code != -1 || !c.message.isEmpty()) {
            EXPECT_EQ(result.message, c.message) << c.what;
        }
        EXPECT_EQ(seen.successes, c.successes) << c.what;
        EXPECT_EQ(seen.errors.size(), c.errors) << c.what;
        // first() needs a non-empty list, and rows without an error callback leave it empty.
        if (!seen.errors.isEmpty()) {
            EXPECT_EQ(seen.errors.first(), result.toError()) << c.what;
        }
        // The user reads the failure in Chinese, as the message callers show.
        const QList<std::pair<ToastType, QString>> expectedToasts = c.toast
            ? QList<std::pair<ToastType, QString>> { { ToastType::error, c.message } }
            : QList<std::pair<ToastType, QString>> {};
        // Comparing whole lists also catches a repeated toast or one of the wrong type.
        EXPECT_EQ(toasts, expectedToasts) << c.what;
        EXPECT_EQ(result.data.has_value(), c.code == 200) << c.what;
    }
}

// A call that expects no data succeeds with an empty value whatever "data" holds.
TEST_F(ClientOutcomeTest, NoDataCallsIgnoreTheData)
{
    for (const char *body :
        { R"({"code":200,"msg":"ok","data":null})", R"({"code":200,"msg":"ok","data":[1,2]})" }) {
        dio.reply(body);
        int successes = 0;
        DioManager::RequestArgs<NoData> args;
        args.success = [&successes](const NoData &) { ++successes; };
        const BaseEntity<NoData> result
            = drive(dio.request<NoData>(ApiMethod::POST, QStringLiteral("/x"), args));
        EXPECT_EQ(result.code, 200);
        EXPECT_EQ(successes, 1);
    }
    // Nothing clears the toasts between the two bodies, so this covers both calls.
    EXPECT_TRUE(toasts.isEmpty());
}

// Without a server address or signing constant every call fails at once, nothing is sent.
TEST_F(ClientOutcomeTest, NotConfiguredFailsAtOnce)
{
    // This replaces the process-wide configuration that SetUp installed; the next NetTest installs
    // its own again.
    ApiConfig none;
    ApiConfig::setCurrent(none);
    EXPECT_FALSE(ApiConfig::current().isConfigured());
    DioManager real;
    int errors = 0;
    DioManager::RequestArgs<NoData> args;
    args.error = [&errors](const ErrorEntity &) { ++errors; };
    const BaseEntity<NoData> result
        = drive(real.request<NoData>(ApiMethod::GET, QStringLiteral("/healthz"), args));
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message, ApiConfig::notConfiguredMessage());
    EXPECT_EQ(errors, 1);
    // The refused call leaves no connection slot held.
    EXPECT_EQ(real.pool().inFlight(), 0);
}

// Addresses: https anywhere, http only on a loopback host; no user info.
TEST(ApiConfigTest, AllowedAddresses)
{
    const QList<std::pair<const char *, bool>> cases {
        { "https://api.example.com:33333", true },
        { "http://127.0.0.1:8080", true },
        { "http://[::1]:80", true },
        { "http://localhost:1", true },
        { "http://api.example.com", false },
        { "ftp://127.0.0.1", false },
        { "https://user:pw@api.example.com", false },
        { "", false },
    };
    for (const auto &[url, allowed] : cases) {
        EXPECT_EQ(ApiConfig::isAllowedAddress(QUrl(QString::fromLatin1(url))), allowed) << url;
    }
    // Both fields are filled, yet after validate() the config counts as not configured, because
    // this is an address the table above refuses.
    ApiConfig config;
    config.baseUrl = QUrl(QStringLiteral("http://api.example.com"));
    config.signingConstant = QStringLiteral("X");
    config.validate();
    EXPECT_FALSE(config.isConfigured());
}
