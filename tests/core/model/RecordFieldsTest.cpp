#include "core/model/CategoryEntity.h"
#include "core/model/CategoryMember.h"
#include "core/model/CoreDataTemplate.h"
#include "core/model/Summary.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/model/Tomato.h"
#include "core/model/Trob.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

using namespace tarnwick;

namespace {

// Decoding an empty map leaves each field at its default, and encoding that record again lists the
// defaults under their keys. The result therefore depends on both directions, fromJson and toJson.
template <typename R> FieldMap defaultsOf()
{
    return R::fromJson(FieldMap()).toJson();
}

} // namespace

// Each record's map form has its own field count, first and last keys.
TEST(RecordFields, KeyCountsAndEnds)
{
    const struct
    {
        const char *record;
        FieldMap::Keys keys;
        // Written as a literal rather than taken from the key list, so that a key dropped or added
        // by accident shows up as a mismatch.
        int count;
        FieldMap::Keys first;
        FieldMap::Keys last;
    } cases[] = {
        {"Todo", Todo::fieldKeys(), 73, {"id", "todoIndexId", "parentIndexId"},
         {"assignedToUserId", "assignedByUserId", "assignedTime"}},
        {"CategoryEntity", CategoryEntity::fieldKeys(), 25, {"id", "categoryIndexId", "parentIndexId"},
         {"lastModifiedBy", "lastModifiedDeviceId", "syncConflictState"}},
        {"Tag", Tag::fieldKeys(), 17, {"id", "tagIndexId", "title"}, {"lastModifiedBy", "lastModifiedDeviceId", "syncConflictState"}},
        {"TodoTag", TodoTag::fieldKeys(), 13, {"id", "todoTagIndexId", "todoIndexId"},
         {"lastModifiedBy", "lastModifiedDeviceId", "syncConflictState"}},
        {"Trob", Trob::fieldKeys(), 16, {"id", "trobIndexId", "todoIndexId"},
         {"lastModifiedBy", "lastModifiedDeviceId", "syncConflictState"}},
        {"Tomato", Tomato::fieldKeys(), 16, {"id", "tomatoIndexId", "todoIndexId"},
         {"lastModifiedBy", "lastModifiedDeviceId", "syncConflictState"}},
        {"Summary", Summary::fieldKeys(), 18, {"id", "summaryIndexId", "summaryType"},
         {"lastModifiedBy", "lastModifiedDeviceId", "syncConflictState"}},
        {"CoreDataTemplate", CoreDataTemplate::fieldKeys(), 17, {"id", "templateIndexId", "userId"},
         {"lastModifiedBy", "lastModifiedDeviceId", "syncConflictState"}},
        {"CategoryMember", CategoryMember::fieldKeys(), 11, {"id", "categoryId", "userId"},
         {"serverRev", "lastModifiedBy", "lastModifiedDeviceId"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        // This must stop the test on a mismatch, because the slices below count from the expected
        // size. With a wrong count the last slice would start at the wrong key and give a
        // misleading second failure.
        ASSERT_EQ(c.keys.size(), c.count);
        EXPECT_EQ(c.keys.mid(0, 3), c.first);
        EXPECT_EQ(c.keys.mid(c.count - 3), c.last);
    }
    // Fields whose place in the order is easy to get wrong.
    EXPECT_EQ(Tomato::fieldKeys().indexOf("userId"), Tomato::fieldKeys().indexOf("syncTime") - 1);
    EXPECT_EQ(CoreDataTemplate::fieldKeys().indexOf("userId"), 2);
}

// Defaults that are not 0 or empty, as an empty map decodes them; everything else is 0 or empty.
TEST(RecordFields, NonPlainDefaults)
{
    // The default of these list fields is the two-character text "[]", not an empty text and not a
    // JSON array value.
    const QString emptyArray = QStringLiteral("[]");
    const struct
    {
        const char *record;
        FieldMap defaults;
        // Holds only the exceptions. A field that is not listed here has to be null if it is the
        // id, and 0 or empty text otherwise.
        QList<std::pair<const char *, FieldValue>> special;
    } cases[] = {
        {"Todo", defaultsOf<Todo>(),
         {{"subImages", emptyArray}, {"todoNoticeList", emptyArray}, {"timeHour", -1}, {"timeMinute", -1},
          {"timeHour2", -1}, {"timeMinute2", -1}, {"endCount", 2}, {"number", 1}, {"selectedWeeks", emptyArray},
          {"selectedMonths", emptyArray}, {"repeatPeriod", 1}, {"userId", -1}, {"ownerId", -1}, {"timeZone", 8},
          {"type", 1}, {"nextRepeatDates", emptyArray}}},
        {"CategoryEntity", defaultsOf<CategoryEntity>(), {{"userId", -1}, {"ownerId", -1}, {"type", 1}, {"viewMode", 1}}},
        {"Tag", defaultsOf<Tag>(), {{"userId", -1}}},
        {"TodoTag", defaultsOf<TodoTag>(), {{"userId", -1}}},
        {"Trob", defaultsOf<Trob>(), {{"trobType", 1}, {"userId", -1}}},
        {"Tomato", defaultsOf<Tomato>(), {{"tomatoType", 1}, {"completeType", 1}, {"userId", -1}}},
        {"Summary", defaultsOf<Summary>(), {{"summaryType", 2}, {"userId", -1}}},
        {"CoreDataTemplate", defaultsOf<CoreDataTemplate>(),
         {{"userId", -1}, {"type", 1}, {"contentJson", QStringLiteral("{}")}, {"tagTitlesJson", emptyArray}}},
        {"CategoryMember", defaultsOf<CategoryMember>(), {{"userId", -1}}},
    };
    for (const auto &c : cases) {
        // The loop walks the keys the record really produces, not the listed ones, so a new field
        // with an unusual default fails until it is added to the table.
        for (qsizetype i = 0; i < c.defaults.size(); ++i) {
            const QByteArray key = c.defaults.keyAt(i).toByteArray();
            SCOPED_TRACE(std::string(c.record) + "." + key.toStdString());
            // The comparison is between a QByteArray and a C string and goes by content, so the
            // literals in the table need not share an address with the record's own keys.
            const auto it = std::find_if(c.special.begin(), c.special.end(),
                                         [&](const auto &p) { return key == p.first; });
            const FieldValue &actual = c.defaults.valueAt(i);
            // The listed exceptions are tried first, then the id, which is null because an empty
            // map gives none. The last branch accepts either 0 or empty text, since the loop does
            // not know which kind the field has.
            if (it != c.special.end())
                EXPECT_EQ(actual, it->second);
            else if (key == "id")
                EXPECT_TRUE(actual.isNull());
            else
                EXPECT_TRUE(actual == FieldValue(0) || actual == FieldValue(QString()));
        }
    }
}

// Numbers are truncated toward zero; integers, also at the 64-bit edges, are taken exactly.
TEST(RecordFields, NumbersTruncateTowardZero)
{
    // The double -9223372036854775808.0 is exactly -2^63 and so still fits. The upper edge is
    // given only as an integer, because the nearest double to it is 2^63, which is one too large.
    const struct
    {
        FieldValue given;
        qint64 expected;
    } cases[] = {
        {2.9, 2},
        {-1.5, -1},
        {2.0, 2},
        {-0.5, 0},
        {-9223372036854775808.0, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toDebugString().toStdString());
        FieldMap row;
        // The same value goes into a plain integer field and into the optional id, so both ways of
        // decoding an integer are covered: 2.9 must give 2 in each.
        row.insert("importantLevel", c.given);
        row.insert("id", c.given);
        const Todo todo = Todo::fromJson(row);
        EXPECT_EQ(todo.importantLevel, c.expected);
        EXPECT_EQ(todo.id, RecordId(c.expected));
    }
}

// A value of the wrong kind, or a number that is not finite or too large, fails the whole record
// with an error naming record and field; nothing is converted between text and number.
TEST(RecordFields, WrongKindsFailTheWholeRecord)
{
    // The last case is 2^63, the first double above the 64-bit range. Its message prints 17
    // significant digits, enough to tell neighbouring doubles apart. The text given to
    // FieldValue::other reappears in the message as the kind that was found.
    const struct
    {
        const char *field;
        FieldValue given;
        const char *message;
    } cases[] = {
        {"importantLevel", u"2", "Todo.importantLevel: expected an integer, got text"},
        {"title", 5, "Todo.title: expected text, got an integer"},
        {"title", 1.5, "Todo.title: expected text, got a number"},
        {"id", u"7", "Todo.id: expected an integer, got text"},
        {"complete", FieldValue::other(QLatin1StringView("a boolean")), "Todo.complete: expected an integer, got a boolean"},
        {"trend", std::numeric_limits<double>::quiet_NaN(), "Todo.trend: expected a finite number, got a non-finite number"},
        {"trend", -std::numeric_limits<double>::infinity(), "Todo.trend: expected a finite number, got a non-finite number"},
        {"syncTime", 9223372036854775808.0, "Todo.syncTime: number 9.2233720368547758e+18 does not fit in 64 bits"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        FieldMap row = Todo{.title = QStringLiteral("ok")}.toJson();
        row.insert(c.field, c.given);
        try {
            Todo::fromJson(row);
            // Reached only when nothing was thrown. Without it a record that decodes by mistake
            // would pass unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const RecordDecodeError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.field(), QString::fromUtf8(c.field));
        }
    }
    // The JSON object path applies the same rules.
    EXPECT_THROW(Tag::fromJson(QJsonObject{{"userId", true}}), RecordDecodeError);
    // Even an empty array is refused for a text field; it is not read as empty text.
    EXPECT_THROW(Tag::fromJson(QJsonObject{{"title", QJsonArray{}}}), RecordDecodeError);
}

// A row with columns in another order, unknown columns and some columns missing (older schema) decodes
// by name; the missing fields take their defaults.
TEST(RecordFields, RowsDecodeByNameInAnyOrder)
{
    FieldMap row;
    // This unknown column comes first and contains the name of a real field. Matching by position
    // or by part of the name would put its text into the title.
    row.insert("c_title", u"工作");
    row.insert("title", u"买菜");
    row.insert("id", 12);
    row.insert("todoIndexId", u"-1_1700000000000_abcdefghij");
    row.insert("timeHour", 9);
    const Todo todo = Todo::fromJson(row);
    EXPECT_EQ(todo, (Todo{.id = 12, .todoIndexId = QStringLiteral("-1_1700000000000_abcdefghij"),
                          .title = QStringLiteral("买菜"), .timeHour = 9}));
    // The comparison above would still hold if both sides changed their default together, so a few
    // defaults are also checked against fixed values.
    EXPECT_EQ(todo.nextRepeatDates, QStringLiteral("[]"));
    EXPECT_EQ(todo.serverRev, 0);
    EXPECT_EQ(todo.assignedToUserId, 0);
    // Texts are taken unchanged: no trimming, no change of case.
    row.insert("color", u" FFaa00CC ");
    EXPECT_EQ(CategoryEntity::fromJson(row).color, QStringLiteral(" FFaa00CC "));
}

// copyWith keeps every field not given; giving `id` as noId drops it, an empty optional keeps it.
TEST(RecordFields, CopyWithKeepsWhatIsNotGiven)
{
    const Todo source{.id = 3, .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("a"), .syncState = 100,
                      .version = 4, .serverRev = 9};
    EXPECT_EQ(source.copyWith({}), source);

    const Todo renamed = source.copyWith({.title = QStringLiteral("b")});
    EXPECT_EQ(renamed.title, QStringLiteral("b"));
    // Changing the title back must give a record equal to the source, which shows that the first
    // copy altered no other field, such as the version or serverRev.
    EXPECT_EQ(renamed.copyWith({.title = QStringLiteral("a")}), source);

    // An empty optional already means "not given", so clearing the id needs a marker of its own.
    EXPECT_FALSE(source.copyWith({.id = noId}).id.has_value());
    EXPECT_EQ(source.copyWith({.id = std::nullopt}).id, RecordId(3));
    EXPECT_EQ(source.copyWith({.id = 8}).id, RecordId(8));

    const CategoryEntity category{.id = 1, .categoryIndexId = QStringLiteral("c"), .parentIndexId = QStringLiteral("p"),
                                  .trend = 5};
    // A null QString counts as given and empties the field. Treating it as "not given" would make
    // it impossible to move a category to the root.
    const CategoryEntity root = category.copyWith({.parentIndexId = QString()});
    EXPECT_TRUE(root.parentIndexId.isEmpty());
    EXPECT_EQ(root.copyWith({.parentIndexId = QStringLiteral("p")}), category);

    const TodoTag link{.id = 2, .todoIndexId = QStringLiteral("t"), .tagIndexId = QStringLiteral("g")};
    EXPECT_EQ(link.copyWith({.syncState = -1}), (TodoTag{.id = 2, .todoIndexId = QStringLiteral("t"),
                                                         .tagIndexId = QStringLiteral("g"), .syncState = -1}));
}

// The text form of a task starts "Todo(id: null, todoIndexId: " and ends with the assignment time.
TEST(RecordFields, TaskTextForm)
{
    // An id without a value prints as "null", while an empty text prints as nothing, which leaves
    // "parentIndexId: , " in the result.
    const QString text = Todo{.todoIndexId = QStringLiteral("x"), .assignedTime = 42}.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Todo(id: null, todoIndexId: x, parentIndexId: , ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(", assignedByUserId: 0, assignedTime: 42)")));
    EXPECT_TRUE(Todo{.id = 5}.toString().startsWith(QStringLiteral("Todo(id: 5, ")));
}
