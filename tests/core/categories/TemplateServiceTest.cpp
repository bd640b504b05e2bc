/*
 * Runs CoreDataTemplateService against the category test database and checks the rows it leaves
 * behind. A test sets the user, puts template rows in through the DAO, waits for the service's
 * coroutines with drive, then reads the rows back instead of relying on what the service returned.
 * SetUp swaps in a recorder for the upload intents, so a test can also check what was queued for
 * upload. The tests cover saving and applying, lenient reading of stored JSON, renaming with an
 * outdated copy, and deletion with listing.
 */
#include "CategoryTestSupport.h"

#include "core/categories/CoreDataTemplateService.h"
#include "core/db/CoreDataTemplateDao.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// Upload intents with the template deletions as "template-delete:<id>".
class TemplateIntents : public RecordingIntents
{
public:
    // The prefix keeps a deletion distinct from the "template:" entry that saving records, so a
    // test can tell the two apart in the one shared list.
    QCoro::Task<void> enqueueDelete(QString templateIndexId) override
    {
        calls.append(QStringLiteral("template-delete:") + templateIndexId);
        co_return;
    }
};

class TemplateServiceTest : public CategoryDbTest
{
protected:
    // The base setup has to run first; the recorder is installed last so that it is the instance
    // in place when the test body starts.
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        SyncV2IntentEnqueueService::setInstance(&templateIntents);
    }
    // A missing row comes back as a default template, so a failed write shows up as wrong field
    // values in the comparison that follows.
    static CoreDataTemplate storedTemplate(const QString &id)
    {
        return drive(CoreDataTemplateDao::instance().getByIndexId(id)).value_or(CoreDataTemplate {});
    }
    // Returns the row as read back from the database, so the copy a test hands to the service is
    // one that a real reader would hold.
    static CoreDataTemplate putTemplate(CoreDataTemplate record)
    {
        drive(CoreDataTemplateDao::instance().insert(record, false));
        return storedTemplate(record.templateIndexId);
    }
    // Keeps the snapshot's order, so comparing two of these lists checks the sequence of the keys
    // as well as their presence.
    static QStringList keysOf(const CoreDataTemplateService::Snapshot &snapshot)
    {
        QStringList keys;
        for (const auto &entry : snapshot) {
            keys.append(entry.first);
        }
        return keys;
    }
    CoreDataTemplateService &service = CoreDataTemplateService::instance();
    // SetUp hands out this member's address, so it must outlive every service call that can queue
    // an intent.
    TemplateIntents templateIntents;
};
} // namespace

// Saving keeps the content and schedule fields under the template's title with the trimmed tag
// titles; applying makes a new item of the same kind on the same date in the chosen category,
// with the template's title and tags.
TEST_F(TemplateServiceTest, SaveAndApplyRoundTrip)
{
    setUser(6);
    // Title, trend, complete and category hold values that must not reach the template or the new
    // item, so a field copied by mistake is noticed.
    const Todo source { .todoIndexId = QStringLiteral("src"),
        .categoryIndexId = QStringLiteral("old"),
        .importantLevel = 2,
        .trend = 777,
        .title = QStringLiteral("原标题"),
        .content = QStringLiteral("[{\"insert\":\"议程\\n\"}]"),
        .complete = 1,
        .dateYear = 2024,
        .dateMonth = 5,
        .dateDay = 1,
        .timeHour = 9,
        .timeMinute = 30,
        .repeatMode = 1,
        .type = 2 };
    // One padded, one blank and one repeated title: trimming gives "A", the blank one is dropped,
    // and the repeat stays in the template as ["A","A"].
    const QList<Tag> tags { Tag { .title = QStringLiteral("  A ") }, Tag { .title = QStringLiteral("   ") },
        Tag { .title = QStringLiteral("A") } };
    // A title of spaces counts as no title, so the placeholder title is stored instead of the
    // source's own.
    const QString id = drive(service.saveFromTodoWithCategory(
        TodoWithCategory { .todo = source, .tagList = tags }, QStringLiteral("   ")));

    const CoreDataTemplate saved = storedTemplate(id);
    EXPECT_EQ(std::tuple(saved.title, saved.name, saved.type, saved.userId, saved.syncState, saved.version),
        std::tuple(QStringLiteral("未命名模板"), QString(), qint64(2), qint64(6), qint64(0), qint64(0)));
    // The order key is the time of saving, not the 777 of the source.
    EXPECT_EQ(saved.trend, clock->nowMs());
    EXPECT_EQ(saved.tagTitlesJson, QStringLiteral("[\"A\",\"A\"]"));
    const auto snapshot = CoreDataTemplateService::decodeSnapshot(saved.contentJson);
    EXPECT_EQ(keysOf(snapshot), keysOf(CoreDataTemplateService::buildSnapshot(Todo {})));
    EXPECT_EQ(snapshot.size(), 39);
    EXPECT_EQ(snapshot.at(1), std::pair(QStringLiteral("title"), QJsonValue(QStringLiteral("未命名模板"))));
    // Searches the whole text, so it also rules out any longer key that contains this word.
    EXPECT_FALSE(saved.contentJson.contains(QLatin1String("complete")));
    EXPECT_EQ(templateIntents.calls, QStringList { QStringLiteral("template:") + id });
    EXPECT_EQ(pushes, 1);
    // The preview is the plain text taken from the insert operation, without its closing line
    // break.
    EXPECT_EQ(CoreDataTemplateService::templateContentPreview(saved), QStringLiteral("议程"));

    putCategory(CategoryEntity { .categoryIndexId = QStringLiteral("cat1"), .userId = 6 });
    const QString made = drive(service.applyTemplate(saved, QStringLiteral("cat1")));
    const Todo todo = stored(made);
    EXPECT_EQ(std::tuple(todo.title, todo.categoryIndexId, todo.type, todo.dateYear, todo.dateMonth,
                  todo.dateDay, todo.timeHour, todo.timeMinute, todo.importantLevel, todo.repeatMode),
        std::tuple(QStringLiteral("未命名模板"), QStringLiteral("cat1"), qint64(2), qint64(2024), qint64(5),
            qint64(1), qint64(9), qint64(30), qint64(2), qint64(1)));
    // The source was complete, yet the new item starts open, has no parent and belongs to the
    // current user.
    EXPECT_EQ(std::tuple(todo.complete, todo.parentIndexId, todo.userId, todo.ownerId),
        std::tuple(qint64(0), QString(), qint64(6), qint64(6)));
    QStringList linkedTitles;
    for (const TodoTag &link : linksOf(made, 6)) {
        linkedTitles.append(drive(TagDao::instance().getTagWithTagIndexId(link.tagIndexId))->title);
    }
    // The two "A" entries in the template end up as a single link on the item.
    EXPECT_EQ(linkedTitles, QStringList { QStringLiteral("A") });
    EXPECT_EQ(storedTemplate(id), saved); // applying does not write the template
}

// Fields another device wrote leniently: defaults for missing or unreadable values, integers
// also from text; tag titles from texts and numbers (decimal text), never a tag named "null".
TEST_F(TemplateServiceTest, ReadingSnapshotsAndTitles)
{
    // Kind 3 and category "c" are passed in beside the snapshot, which is why even "{}" gives an
    // item of type 3.
    const auto todoOf = [](const char *json) {
        return CoreDataTemplateService::buildTodoFromSnapshot(
            CoreDataTemplateService::decodeSnapshot(QString::fromUtf8(json)), 3, QStringLiteral("c"));
    };
    const Todo bare = todoOf("{}");
    // These defaults are not zero: hour -1, for example, means no time, whereas 0 would be
    // midnight.
    EXPECT_EQ(std::tuple(bare.timeZone, bare.timeHour, bare.endCount, bare.number, bare.repeatPeriod,
                  bare.subImages, bare.type),
        std::tuple(qint64(8), qint64(-1), qint64(2), qint64(1), qint64(1), QStringLiteral("[]"), qint64(3)));
    struct Case
    {
        const char *json;
        qint64 importantLevel;
    } levels[] = { { R"({"importantLevel":"5"})", 5 }, { R"({"importantLevel":true})", 0 },
        { R"({"importantLevel":2})", 2 }, { R"({"importantLevel":2.5})", 0 },
        { R"({"importantLevel":null})", 0 }, { R"({"importantLevel":"x"})", 0 } };
    // Only whole numbers and numeric text are accepted: "5" gives 5, while 2.5 is not cut to 2 and
    // true does not become 1; both fall back to 0.
    for (const Case &c : levels) {
        EXPECT_EQ(todoOf(c.json).importantLevel, c.importantLevel) << c.json;
    }
    EXPECT_EQ(todoOf(R"({"title":12,"content":null})").title, QStringLiteral("12"));
    // Valid JSON that is not an object reads as an empty snapshot, whereas text that cannot be
    // parsed throws.
    EXPECT_TRUE(CoreDataTemplateService::decodeSnapshot(QStringLiteral("[1,2]")).isEmpty());
    EXPECT_THROW(CoreDataTemplateService::decodeSnapshot(QStringLiteral("{oops")), std::runtime_error);

    struct TitlesCase
    {
        const char *json;
        QStringList titles;
    } titles[] = { { "", {} }, { "{\"a\":\"b\"}", {} }, { "[1,null,\"x\",\"\",\" y \"]", { "1", "x", " y " } },
        { "[2.5,1.0,-3]", { "2.5", "1", "-3" } } };
    // Reading drops null and empty titles but does not trim, so " y " keeps its spaces; 1.0 is
    // written as "1".
    for (const TitlesCase &c : titles) {
        EXPECT_EQ(CoreDataTemplateService::decodeStringList(QString::fromUtf8(c.json)), c.titles) << c.json;
    }
}

// A picker left open renames its copy of a template after the template was deleted here and after
// an upload's answer gave it a newer revision: the template stays deleted (its deletion still goes
// up, with the new title) on the newer revision, its version past both, and is listed no more.
TEST_F(TemplateServiceTest, RenamingACopyReadBeforeTheDeletionKeepsTheTemplateDeleted)
{
    setUser(6);
    const CoreDataTemplate copy = putTemplate(CoreDataTemplate { .templateIndexId = QStringLiteral("t"),
        .userId = 6,
        .title = QStringLiteral("旧"),
        .contentJson = QStringLiteral("{\"title\":\"旧\"}"),
        .trend = 50,
        .syncState = 100,
        .syncTime = 1234,
        .version = 4,
        .serverRev = 7 });
    // Only the stored row moves to revision 9; the copy still carries 7, so writing the whole copy
    // back would lose the newer revision.
    drive(CoreDataTemplateDao::instance().update(copy.copyWith({ .serverRev = 9 }), false));
    drive(service.deleteTemplate(copy));
    const qint64 deletedAt = storedTemplate(QStringLiteral("t")).deleteTime;
    // Stops here if nothing was marked deleted, since the later comparison of deletion times would
    // then prove nothing.
    ASSERT_GT(deletedAt, 0);

    drive(service.renameTemplateTitle(copy, QStringLiteral("新")));
    const CoreDataTemplate after = storedTemplate(QStringLiteral("t"));
    // Version 4 gains one from the deletion and one from the rename, giving 6. A rename normally
    // sets syncState to 0, but here -1 must stay or the deletion would no longer go up.
    EXPECT_EQ(std::tuple(after.syncState, after.serverRev, after.version, after.title, after.deleteTime),
        std::tuple(qint64(-1), qint64(9), qint64(6), QStringLiteral("新"), deletedAt));
    EXPECT_TRUE(drive(service.queryActiveByType(1)).isEmpty());
}

// Renaming rewrites the title in place in the snapshot (keeping its order), makes the template
// need upload again and keeps its sync time; deleting keeps the row, marked, with a delete intent.
TEST_F(TemplateServiceTest, RenameDeleteAndList)
{
    setUser(6);
    // The keys are deliberately out of alphabetical order: QJsonObject sorts its keys, so a
    // rewrite that went through one would put alpha first and fail the text comparison below.
    const CoreDataTemplate synced = putTemplate(CoreDataTemplate { .templateIndexId = QStringLiteral("t1"),
        .userId = 6,
        .name = QStringLiteral("旧名"),
        .title = QStringLiteral("旧"),
        .contentJson = QStringLiteral("{\"zeta\":1,\"title\":\"旧\",\"alpha\":\"a\"}"),
        .trend = 50,
        .syncState = 100,
        .syncTime = 1234,
        .version = 4 });
    drive(service.renameTemplateTitle(synced, QStringLiteral("  新标题 ")));
    const CoreDataTemplate renamed = storedTemplate(QStringLiteral("t1"));
    EXPECT_EQ(std::tuple(renamed.title, renamed.name, renamed.syncState, renamed.version, renamed.syncTime),
        std::tuple(QStringLiteral("新标题"), QString(), qint64(0), qint64(5), qint64(1234)));
    EXPECT_EQ(renamed.contentJson, QStringLiteral("{\"zeta\":1,\"title\":\"新标题\",\"alpha\":\"a\"}"));

    const CoreDataTemplate odd = putTemplate(CoreDataTemplate { .templateIndexId = QStringLiteral("t2"),
        .userId = 6,
        .contentJson = QStringLiteral("[1]"),
        .trend = 50 });
    // An array decodes to no fields, so the rename builds a snapshot holding just the title, here
    // the placeholder because the new title is empty.
    drive(service.renameTemplateTitle(odd, QString()));
    EXPECT_EQ(storedTemplate(QStringLiteral("t2")).contentJson, QStringLiteral("{\"title\":\"未命名模板\"}"));
    EXPECT_THROW(CoreDataTemplateService::rebuildTemplateTitle(
                     odd.copyWith({ .contentJson = QStringLiteral("{") }), QString()),
        std::runtime_error);

    // Drops what the renames recorded, so the exact comparison below sees the deletion alone.
    templateIntents.calls.clear();
    const CoreDataTemplate fresh = putTemplate(CoreDataTemplate {
        .templateIndexId = QStringLiteral("t3"), .userId = 6, .trend = 40, .syncState = 0 });
    // A row still waiting for its first upload is marked and queued like any other, not removed.
    drive(service.deleteTemplate(fresh));
    const CoreDataTemplate deleted = storedTemplate(QStringLiteral("t3"));
    EXPECT_EQ(std::tuple(deleted.syncState, deleted.version, deleted.deleteTime),
        std::tuple(qint64(-1), qint64(1), clock->nowMs()));
    EXPECT_EQ(templateIntents.calls, QStringList { QStringLiteral("template-delete:t3") });

    // Live templates of the user and kind, by order key then newest row.
    putTemplate(
        CoreDataTemplate { .templateIndexId = QStringLiteral("memo"), .userId = 6, .type = 2, .trend = 50 });
    putTemplate(CoreDataTemplate { .templateIndexId = QStringLiteral("other"), .userId = 7, .trend = 50 });
    putTemplate(CoreDataTemplate { .templateIndexId = QStringLiteral("top"), .userId = 6, .trend = 90 });
    QStringList listed;
    for (const CoreDataTemplate &t : drive(service.queryActiveByType(1))) {
        listed.append(t.templateIndexId);
    }
    // t1 and t2 share order key 50, so the later row t2 comes first. Left out are t3 (deleted),
    // memo (kind 2) and other (user 7).
    EXPECT_EQ(listed, (QStringList { "top", "t2", "t1" }));

    // A blank title falls back to the trimmed name.
    EXPECT_EQ(CoreDataTemplateService::templateTitle(
                  CoreDataTemplate { .name = QStringLiteral(" 名字 "), .title = QStringLiteral("  ") }),
        QStringLiteral("名字"));
    EXPECT_EQ(CoreDataTemplateService::templateContentPreview(
                  CoreDataTemplate { .contentJson = QStringLiteral("{\"content\":\"\"}") }),
        QStringLiteral("暂无正文"));
}
