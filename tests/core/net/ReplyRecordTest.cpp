/*
 * Decodes JSON literals through the fromJson functions of the network records and checks either
 * the filled record or a RecordDecodeError. A table of replies pins down which shapes are
 * accepted. Later tests read single values back, compare text forms with JSON forms, and check the
 * key order of an outgoing payload. The tests share the literals and the parse helper at the top
 * and need no fixture, network or clock.
 */
#include "core/calendar/ChineseHolidayData.h"
#include "core/model/TodoTag.h"
#include "core/net/AppUpdateEntity.h"
#include "core/net/LaunchDialogEntity.h"
#include "core/net/LoginResultEntity.h"
#include "core/net/ScanStateEntity.h"
#include "core/net/StatisticsDataEntity.h"
#include "core/net/TempCosEntity.h"
#include "core/net/UpdateTodoTagEntity.h"
#include "core/net/UserInfoEntity.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <functional>

using namespace tarnwick;

namespace {
// Malformed JSON gives an empty object here, not an error, so a literal must be valid JSON: a typo
// would look to the decoder like missing keys.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The token's text occurs nowhere else in the reply, so finding it in a text form can only mean
// that the token itself was printed.
const char *kLogin
    = R"({"type":1,"userId":12,"token":"T0K3N","username":"阿明","avatar":"https://a/1.png","isDonateUser":false,"isSeedUser":true})";
// The empty avatar is deliberate input: a text that is present but empty is accepted, unlike an
// absent key.
const char *kUserInfo
    = R"({"avatar":"","username":"u","gender":2,"mobileNumber":"138","mobile":true,"qq":false,"wx":true,"apple":false,"huawei":false})";
} // namespace

// Every key is required and of its own kind; numbers are cut to their integer part; keys beyond
// the record's are ignored; a wrong reply fails as a whole.
TEST(ReplyRecordTest, StrictDecoding)
{
    struct Case
    {
        const char *what;
        // Held as a function so that the decoding runs inside the EXPECT macro, which has to see
        // the exception.
        std::function<void()> decode;
        // False demands a RecordDecodeError; an exception of another type fails the row too.
        bool ok;
    };
    // Captures the bare pointer, which stays valid until the loop runs because the rows pass
    // string literals.
    const auto login = [](const char *json) { return [json] { LoginResultEntity::fromJson(parse(json)); }; };
    // The four rejected sign-in replies each differ from the accepted "extra keys ignored" reply
    // in one required key, apart from its additional "vip", so a throw can be tied to that key.
    // Keep new rows to one deviation for the same reason.
    const QList<Case> cases {
        { "sign-in reply", login(kLogin), true },
        { "extra keys ignored",
            login(
                R"({"type":0,"userId":1,"token":"t","username":"","avatar":"","isDonateUser":false,"isSeedUser":false,"vip":3})"),
            true },
        { "token missing",
            login(
                R"({"type":0,"userId":1,"username":"","avatar":"","isDonateUser":false,"isSeedUser":false})"),
            false },
        { "flag as number",
            login(
                R"({"type":0,"userId":1,"token":"t","username":"","avatar":"","isDonateUser":0,"isSeedUser":false})"),
            false },
        { "id as text",
            login(
                R"({"type":0,"userId":"1","token":"t","username":"","avatar":"","isDonateUser":false,"isSeedUser":false})"),
            false },
        { "null text",
            login(
                R"({"type":0,"userId":1,"token":null,"username":"","avatar":"","isDonateUser":false,"isSeedUser":false})"),
            false },
        { "profile", [] { UserInfoEntity::fromJson(parse(kUserInfo)); }, true },
        { "profile without qq",
            [] {
                // Works on a freshly parsed copy, so the "profile" row still sees the full reply.
                QJsonObject o = parse(kUserInfo);
                o.remove(QStringLiteral("qq"));
                UserInfoEntity::fromJson(o);
            },
            false },
        { "holidays empty",
            [] {
                // Both lists are present but empty, which is valid; the next row leaves one out
                // and must throw.
                ChineseHolidayData::fromJson(
                    parse(R"({"serverTime":1,"maxUpdateTime":"v","holidays":[],"workdays":[]})"));
            },
            true },
        { "workdays missing",
            [] {
                ChineseHolidayData::fromJson(parse(R"({"serverTime":1,"maxUpdateTime":"v","holidays":[]})"));
            },
            false },
        { "holiday item without name",
            [] {
                // The check reaches into list elements: one item with a date but no name rejects
                // the whole reply.
                ChineseHolidayData::fromJson(parse(
                    R"({"serverTime":1,"maxUpdateTime":"v","holidays":[{"date":"2025-01-01"}],"workdays":[]})"));
            },
            false },
        { "announcement without its texts",
            [] { LaunchDialogEntity::fromJson(parse(R"({"id":3,"type":0})")); }, true },
        { "announcement title not text",
            [] { LaunchDialogEntity::fromJson(parse(R"({"id":3,"type":0,"title":5})")); }, false },
        { "credentials not an object",
            [] {
                // The other keys match the reply decoded in SecretsStayOutOfTextForms, so the text
                // standing where the nested object belongs is what fails.
                TempCosEntity::fromJson(parse(
                    R"({"expiredTime":1,"expiration":"e","credentials":"x","requestId":"r","startTime":0})"));
            },
            false },
        { "statistics list of text",
            [] {
                // A number written as text is not converted: "1" in monthLengthList is refused,
                // while NumbersTakeTheirIntegerPart decodes 1, 2.5 and 3 in the same place.
                StatisticsDataEntity::fromJson(
                    parse(R"({"totalFocusDict":{"totalFocusTimes":1,"totalFocusLength":2,
                "totalFinishThings":3},"dayFocusDict":{"dayFocusTimes":1,"dayFocusLength":2,"dayFinishThings":3,
                "strDayFocusTimes":"","strDayFocusLength":"","strDayFinishThings":"","dayFocusTimesIcon":0,
                "dayFocusLengthIcon":0,"dayFinishThingsIcon":0},"timeLengthDistributeList":[],"focusAverageList":[],
                "monthLengthList":["1"],"yearLengthList":[]})"));
            },
            false },
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label tells
    // which row it was.
    for (const Case &c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(c.decode()) << c.what;
        } else {
            EXPECT_THROW(c.decode(), RecordDecodeError) << c.what;
        }
    }
}

// Whole-number readings: 12.0 reads as 12 and a fraction is dropped.
TEST(ReplyRecordTest, NumbersTakeTheirIntegerPart)
{
    // 2.9 must become 2, which tells truncation from rounding. Comparing whole records covers the
    // avatar as well.
    EXPECT_EQ(ScanStateEntity::fromJson(
                  parse(R"({"resultTempTokenState":2.9,"resultAvatar":"","resultUserId":12.0})")),
        (ScanStateEntity { .resultTempTokenState = 2, .resultAvatar = {}, .resultUserId = 12 }));
    const AppUpdateEntity update = AppUpdateEntity::fromJson(parse(
        R"({"lastestVersionName":"2.0","lastestVersionCode":12.0,"updateContent":"新","downloadUrl":"https://d",
            "huaweiValid":true,"honorValid":false,"miuiValid":false,"oppoValid":false,"vivoValid":false,
            "meizuValid":false,"isForce":true,"isBeta":false})"));
    EXPECT_EQ(update.lastestVersionCode, 12);
    EXPECT_TRUE(update.isForce);
    const StatisticsDataEntity stats
        = StatisticsDataEntity::fromJson(parse(R"({"totalFocusDict":{"totalFocusTimes":1,
        "totalFocusLength":2,"totalFinishThings":3},"dayFocusDict":{"dayFocusTimes":1,"dayFocusLength":2,
        "dayFinishThings":3,"strDayFocusTimes":"a","strDayFocusLength":"b","strDayFinishThings":"c",
        "dayFocusTimesIcon":0,"dayFocusLengthIcon":0,"dayFinishThingsIcon":0},
        "timeLengthDistributeList":[{"title":"读书","focusLength":1500.5}],"focusAverageList":[],
        "monthLengthList":[1,2.5,3],"yearLengthList":[]})"));
    // The cut applies to each list element by itself: 2.5 becomes 2 and its neighbours stay as
    // they are.
    EXPECT_EQ(stats.monthLengthList, (QList<qint64> { 1, 2, 3 }));
    // The same rule holds for a field of a record nested in a list: 1500.5 becomes 1500.
    EXPECT_EQ(stats.timeLengthDistributeList.at(0).focusLength, 1500);
    // Encoding and decoding again gives the same record.
    EXPECT_EQ(StatisticsDataEntity::fromJson(stats.toJson()), stats);
}

// Tokens and storage keys never appear in a text form; the records still carry them.
TEST(ReplyRecordTest, SecretsStayOutOfTextForms)
{
    const LoginResultEntity login = LoginResultEntity::fromJson(parse(kLogin));
    // The plain token is reached through an explicit value() call; toString() never takes that
    // way.
    EXPECT_EQ(login.token.value(), QStringLiteral("T0K3N"));
    EXPECT_EQ(login.type, 1);
    EXPECT_FALSE(login.toString().contains(QStringLiteral("T0K3N"))) << login.toString().toStdString();
    // Only the value is replaced; the field name stays, so the text still shows that the record
    // has a token.
    EXPECT_TRUE(login.toString().contains(QStringLiteral("token: <redacted>")));
    // toJson() carries the real token, so its output must not be used where a text form is wanted.
    EXPECT_EQ(login.toJson().value(QStringLiteral("token")).toString(), QStringLiteral("T0K3N"));

    // The secrets are in capitals because contains() is case-sensitive: the field name
    // sessionToken in the text does not match "SESSION".
    const TempCosEntity cos = TempCosEntity::fromJson(parse(R"({"expiredTime":1700000900,"expiration":"e",
        "credentials":{"sessionToken":"SESSION","tmpSecretId":"AKID","tmpSecretKey":"SECRETKEY"},"requestId":"r",
        "startTime":1700000000})"));
    const QString text = cos.toString();
    for (const char *secret : { "SESSION", "AKID", "SECRETKEY" }) {
        EXPECT_FALSE(text.contains(QLatin1StringView(secret))) << text.toStdString();
    }
    // The nested credentials print through a redacting text form of their own, inside that of the
    // outer record.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("TempCosEntity(expiredTime: 1700000900, expiration: e, credentials: "
                                       "TempCosCredentials(sessionToken: <redacted>")));
    EXPECT_EQ(cos.credentials.tmpSecretKey.value(), QStringLiteral("SECRETKEY"));
}

// A task-tag link's payload: eight keys in the server's order, isServerLead always 0.
TEST(ReplyRecordTest, LinkPayload)
{
    // Distinct values let a swapped field show up in the payload.
    const TodoTag link { .todoTagIndexId = QStringLiteral("L"),
        .todoIndexId = QStringLiteral("T"),
        .tagIndexId = QStringLiteral("G"),
        .syncState = -1,
        .syncTime = 99,
        .uuid = 7,
        .version = 4 };
    const FieldMap payload = UpdateTodoTagEntity::fromTodoTag(link).toJson();
    QStringList keys;
    // Walks the payload by position because the order is under test. A QJsonObject would not do
    // here, since it sorts its keys.
    for (qsizetype i = 0; i < payload.size(); ++i) {
        keys.append(QString::fromLatin1(payload.keyAt(i).toByteArray()));
    }
    EXPECT_EQ(keys,
        (QStringList { "uuid", "todoTagsIndexId", "todoIndexId", "tagIndexId", "version", "syncTime",
            "syncState", "isServerLead" }));
    EXPECT_EQ(payload.value("todoTagsIndexId"), FieldValue(QStringLiteral("L")));
    // The negative state goes out unchanged.
    EXPECT_EQ(payload.value("syncState"), FieldValue(-1));
    EXPECT_EQ(payload.value("isServerLead"), FieldValue(0));
}
