#include "core/account/UserInfo.h"
#include "core/model/RecordDecodeError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
UserInfo sampleUser()
{
    UserInfo info;
    info.userId = 4021;
    info.username = QStringLiteral("小林");
    info.avatar = QStringLiteral("https://images.example.com/4021/a.png");
    info.isDonateUser = true;
    info.isSeedUser = true;
    info.token = QStringLiteral("T0K3N-4021");
    info.extraMsg = QStringLiteral("种子用户");
    info.extraMsgColor = QStringLiteral("#FF8800");
    return info;
}
} // namespace

// The JSON form holds every field under its own name (not the settings key "userName") and reads
// back as the same record.
TEST(UserInfoJson, EveryFieldRoundTripsUnderItsName)
{
    const UserInfo info = sampleUser();
    const QJsonObject json = info.toJson();
    const QJsonObject expected = QJsonDocument::fromJson(R"({"userId": 4021, "username": "小林",
        "avatar": "https://images.example.com/4021/a.png", "isDonateUser": true, "isSeedUser": true,
        "token": "T0K3N-4021", "extraMsg": "种子用户", "extraMsgColor": "#FF8800"})")
                                     .object();
    EXPECT_EQ(json, expected);
    EXPECT_EQ(UserInfo::fromJson(json), info);
    EXPECT_EQ(UserInfo::fromJson(UserInfo().toJson()), UserInfo());
}

// Missing keys and nulls read as nobody signed in; numbers are truncated; a value of the wrong
// kind fails the whole record.
TEST(UserInfoJson, DecodingDefaultsAndRefusals)
{
    const UserInfo partial = UserInfo::fromJson(
        QJsonDocument::fromJson(R"({"userId": 12.9, "username": null, "token": "t"})").object());
    EXPECT_EQ(partial.userId, 12);
    EXPECT_EQ(partial.username, QString());
    EXPECT_FALSE(partial.isDonateUser);
    EXPECT_EQ(UserInfo::fromJson(QJsonObject()).userId, -1);
    EXPECT_FALSE(UserInfo::fromJson(QJsonObject()).isLogin());

    const char *const wrongKinds[] = {
        R"({"userId": "12"})",
        R"({"username": 5})",
        R"({"isDonateUser": 1})",
        R"({"token": {"value": "t"}})",
        R"({"extraMsgColor": ["#fff"]})",
    };
    for (const char *json : wrongKinds) {
        EXPECT_THROW(UserInfo::fromJson(QJsonDocument::fromJson(json).object()), RecordDecodeError) << json;
    }
}

// The text form, which logs may print, never shows the token.
TEST(UserInfoJson, TextFormHidesTheToken)
{
    const QString text = sampleUser().toString();
    EXPECT_FALSE(text.contains(QStringLiteral("T0K3N"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<redacted>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4021")));
}
