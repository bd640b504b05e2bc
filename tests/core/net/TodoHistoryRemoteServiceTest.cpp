#include "NetTestSupport.h"

#include "core/conflicts/TodoHistoryListProvider.h"
#include "core/conflicts/TodoHistoryRemoteService.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class TodoHistoryRemoteServiceTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        DioManager::setInstance(&dio);
        signIn(12);
    }
    void TearDown() override
    {
        DioManager::setInstance(nullptr);
        NetTest::TearDown();
    }

    TodoHistoryFetchResult fetch(const QString &id = QStringLiteral("t1"))
    {
        return drive(TodoHistoryRemoteService::instance().fetchTodoHistory(id));
    }

    ScriptedDio dio;
};

QJsonObject historyData(const char *records)
{
    return QJsonDocument::fromJson(QByteArray("{\"records\":") + records + ",\"hasMore\":true}").object();
}

} // namespace

// The request asks for the 50 newest versions of the item, once, and reads the versions in the
// order of the reply, skipping elements that are not objects.
TEST_F(TodoHistoryRemoteServiceTest, AsksForTheNewestFiftyAndReadsTheRecords)
{
    dio.replyEnvelope(200, QStringLiteral("ok"),
        historyData(R"([7, {"version": 7.9, "createTimeMs": 1700000000000, "deviceType": 5, "model": "x",
            "actorUserId": 12, "actorDisplayName": "我", "displayType": 2, "categoryTitle": "工作",
            "snapshot": {"title": "买菜"}, "logId": 3, "operationType": null, "title": "买菜"},
            {"version": 6}])"));
    const TodoHistoryFetchResult result = fetch();
    ASSERT_TRUE(result.data) << result.errorText.toStdString();
    ASSERT_EQ(result.data->records.size(), 2);
    const TodoHistoryRecord &newest = result.data->records.at(0);
    EXPECT_EQ(newest.version, 7);
    EXPECT_EQ(newest.createTimeMs, 1700000000000);
    EXPECT_EQ(newest.deviceType, 5);
    EXPECT_EQ(newest.brand, QString());
    EXPECT_EQ(newest.model, QStringLiteral("x"));
    EXPECT_EQ(newest.displayType, 2);
    EXPECT_EQ(newest.snapshot.value(QLatin1String("title")).toString(), QStringLiteral("买菜"));
    EXPECT_TRUE(result.data->records.at(1).snapshot.isEmpty());

    ASSERT_EQ(dio.asked.size(), 1);
    const DioManager::Exchange &asked = dio.asked.first();
    EXPECT_EQ(asked.method, ApiMethod::GET);
    EXPECT_EQ(asked.path, QStringLiteral("/sync/v2/todo/history/list"));
    EXPECT_EQ(asked.params.value(QLatin1String("todoIndexId")).toString(), QStringLiteral("t1"));
    EXPECT_EQ(asked.params.value(QLatin1String("limit")).toInt(), 50);
    EXPECT_EQ(asked.params.value(QLatin1String("offset")).toInt(), 0);
}

// Every key of the reply must have its kind: one value of the wrong kind, in a version or in the
// list, makes the whole reply unreadable (the client's own error toast, and the history's error
// text); nulls and missing keys read as empty. None, null and an empty list of records are an
// empty history.
TEST_F(TodoHistoryRemoteServiceTest, OneBadlyTypedValueMakesTheReplyUnreadable)
{
    const char *const badlyTyped[] = {
        R"({"records": [{"version": "7"}]})",
        R"({"records": [{"createTimeMs": true}]})",
        R"({"records": [{"brand": 3}]})",
        R"({"records": [{"actorAvatar": {}}]})",
        R"({"records": [{"snapshot": "x"}]})",
        R"({"records": [{"snapshot": []}]})",
        R"({"records": [{"title": 5}]})",
        R"({"records": [{"logId": "a"}]})",
        R"({"records": [{"operationType": false}]})",
        R"({"records": [{"version": 1}], "hasMore": 1})",
        R"({"records": "[]"})",
    };
    for (const char *data : badlyTyped) {
        SCOPED_TRACE(data);
        toasts.clear();
        dio.replyEnvelope(200, QStringLiteral("ok"), QJsonDocument::fromJson(data).object());
        const TodoHistoryFetchResult result = fetch();
        EXPECT_FALSE(result.data);
        EXPECT_EQ(result.errorText, QStringLiteral("Exception: 服务器返回的数据无法读取"));
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first(), std::pair(ToastType::error, QStringLiteral("服务器返回的数据无法读取")));
    }

    toasts.clear();
    dio.replyEnvelope(200, QStringLiteral("ok"),
        QJsonDocument::fromJson(R"({"records": [{"version": null, "brand": null, "snapshot": null,
            "title": null, "logId": null, "operationType": null, "actorDisplayName": "小王"}],
            "hasMore": null})")
            .object());
    const TodoHistoryFetchResult nulls = fetch();
    ASSERT_TRUE(nulls.data) << nulls.errorText.toStdString();
    ASSERT_EQ(nulls.data->records.size(), 1);
    EXPECT_EQ(nulls.data->records.at(0).version, 0);
    EXPECT_EQ(nulls.data->records.at(0).brand, QString());
    EXPECT_EQ(nulls.data->records.at(0).actorDisplayName, QStringLiteral("小王"));
    EXPECT_TRUE(nulls.data->records.at(0).snapshot.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());

    for (const char *records : { "[]", "null" }) {
        dio.replyEnvelope(200, QStringLiteral("ok"), historyData(records));
        const TodoHistoryFetchResult empty = fetch();
        ASSERT_TRUE(empty.data) << records;
        EXPECT_TRUE(empty.data->records.isEmpty());
    }
    dio.replyEnvelope(200, QStringLiteral("ok"), QJsonObject());
    ASSERT_TRUE(fetch().data);
}

// Failures become an error text: the server's message (also with a success code and no data,
// which the history alone shows: no toast), nothing for offline, and the client's failure for a
// list that is no list.
TEST_F(TodoHistoryRemoteServiceTest, FailuresBecomeAnErrorText)
{
    dio.replyEnvelope(500, QStringLiteral("服务繁忙"));
    EXPECT_EQ(fetch().errorText, QStringLiteral("Exception: 服务繁忙"));
    for (const QJsonValue &data : { QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined) }) {
        dio.replyEnvelope(200, QStringLiteral("该记录不存在"), data);
        const TodoHistoryFetchResult empty = fetch();
        EXPECT_FALSE(empty.data);
        EXPECT_EQ(empty.errorText, QStringLiteral("Exception: 该记录不存在"));
    }
    EXPECT_TRUE(toasts.isEmpty());
    dio.replyRaw({ DioManager::RawReply::Kind::Offline, 0, {}, {} });
    EXPECT_EQ(fetch().errorText, QStringLiteral("Exception: "));
    dio.replyEnvelope(200, QStringLiteral("ok"), historyData("7"));
    const TodoHistoryFetchResult unreadable = fetch();
    EXPECT_FALSE(unreadable.data);
    EXPECT_TRUE(unreadable.errorText.startsWith(QStringLiteral("Exception: ")));
}

// Two views of the same item share one load; after the last goes, the next opening loads again.
TEST_F(TodoHistoryRemoteServiceTest, ViewsOfOneItemShareOneLoad)
{
    TodoHistoryListProvider provider;
    dio.replyEnvelope(200, QStringLiteral("ok"), historyData("[{\"version\": 1}]"));
    std::shared_ptr<TodoHistoryListEntry> first = provider.watch(QStringLiteral("t1"));
    std::shared_ptr<TodoHistoryListEntry> second = provider.watch(QStringLiteral("t1"));
    EXPECT_EQ(first, second);
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first->state() != TodoHistoryListEntry::State::loading; }));
    EXPECT_EQ(first->state(), TodoHistoryListEntry::State::data);
    EXPECT_EQ(dio.asked.size(), 1);

    first.reset();
    second.reset();
    dio.replyEnvelope(503, QStringLiteral("稍后再试"));
    std::shared_ptr<TodoHistoryListEntry> again = provider.watch(QStringLiteral("t1"));
    ASSERT_TRUE(QTest::qWaitFor([&again] { return again->state() != TodoHistoryListEntry::State::loading; }));
    EXPECT_EQ(again->state(), TodoHistoryListEntry::State::error);
    EXPECT_EQ(again->errorText(), QStringLiteral("Exception: 稍后再试"));
    EXPECT_EQ(dio.asked.size(), 2);
}
