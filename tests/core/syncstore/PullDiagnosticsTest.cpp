#include "core/base/LogUtil.h"
#include "core/sync/SyncV2All.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

QJsonObject jsonChunk(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The lines one diagnostics call logs, each with its level.
template <typename Call> QList<std::pair<LogUtil::Level, QString>> logged(Call call)
{
    QList<std::pair<LogUtil::Level, QString>> lines;
    LogUtil::setSink([&lines](LogUtil::Level level, const QString &line) { lines.append({ level, line }); });
    call();
    LogUtil::setSink({});
    return lines;
}

// The task chunk's statistics: deleted by state or deletion time, flags as numbers or numeric
// text, kinds with a missing kind read as a task, content length in UTF-16 units; an empty chunk
// logs nothing.
TEST(PullDiagnostics, TodoChunkStats)
{
    const QJsonObject chunk = jsonChunk(R"({"rows": [
        {"syncState": -1, "type": 2, "content": "ab"},
        {"syncState": 100, "deleteTime": "5", "archived": "1", "type": 3, "content": "😀"},
        {"syncState": 100, "archived": 0, "deprecated": 2, "content": 7},
        {"syncState": 100, "archived": "x", "deprecated": true, "type": 1}
    ]})");
    const auto lines = logged([&] { SyncV2All::_logTodoChunkStats(chunk); });
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().first, LogUtil::Level::Debug);
    EXPECT_EQ(lines.first().second,
        QStringLiteral("sync v2 pull todo stats: rows=4, deleted=2, archived=1, deprecated=1, "
                       "type={todo:2,memo:1,note:1}, contentChars=4"));
    EXPECT_TRUE(logged([] { SyncV2All::_logTodoChunkStats(QJsonObject {}); }).isEmpty());
}

// One chunk's meta line, and the warning for deletions a run without "include_deleted" did not
// ask for: raised for every type but the tasks, and only without "include_deleted".
TEST(PullDiagnostics, ChunkMetaAndTombstoneWarning)
{
    const QJsonObject chunk = jsonChunk(R"({"rows": [
        {"syncState": 100, "server_rev": 12},
        {"sync_state": -1, "serverRev": "4"},
        {"syncState": 100, "server_rev": 0},
        {"syncState": -1, "sync_state": 100, "server_rev": 9}
    ], "next_cursor": {"rev": "30"}, "high_watermark_rev": 44, "has_more": 1})");
    const QString meta = QStringLiteral("sync v2 pull chunk(%1): rows=4, nextRev=30, highRev=44, hasMore=true, "
                                        "serverRevRange=[4,12], syncState={-1:2,100:2}");
    const QString warning = QStringLiteral(
        "sync v2 pull warning: include_deleted=false but got tombstone rows in %1 (syncState=-1). "
        "Usually means server filter not applied / deploy not effective.");
    const struct
    {
        const char *type;
        bool includeDeleted;
        bool warns;
    } rows[] = {
        { "tag", false, true },
        { "todo_tag", false, true },
        { "template", false, true },
        { "todo", false, false },
        { "tag", true, false },
    };
    for (const auto &row : rows) {
        const QString type = QString::fromLatin1(row.type);
        SCOPED_TRACE(testing::Message() << row.type << ", include_deleted=" << row.includeDeleted);
        const auto lines
            = logged([&] { SyncV2All::_logChunkMetaAndSyncStateStats(chunk, type, row.includeDeleted); });
        ASSERT_EQ(lines.size(), row.warns ? 2 : 1);
        EXPECT_EQ(lines.at(0), std::pair(LogUtil::Level::Debug, meta.arg(type)));
        if (row.warns) {
            EXPECT_EQ(lines.at(1), std::pair(LogUtil::Level::Warning, warning.arg(type)));
        }
    }
    // An empty chunk still says so; unreadable cursors read as 0.
    const auto empty = logged([] {
        SyncV2All::_logChunkMetaAndSyncStateStats(QJsonObject {}, QStringLiteral("summary"), false);
    });
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty.first().second,
        QStringLiteral("sync v2 pull chunk(summary): rows=0, nextRev=0, highRev=0, hasMore=false, "
                       "serverRevRange=[0,0], syncState={}"));
}

} // namespace
