#include "core/model/FieldMap.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace tarnwick;

namespace {

FieldValue fromJsonText(const char *json)
{
    // Wrap the value in an array: a bare scalar is not a JSON document.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    return FieldValue::fromJson(doc.array().at(0));
}

} // namespace

// JSON values map onto the four kinds; whole numbers keep integer form over the full 64-bit range.
TEST(FieldValue, FromJsonKeepsKindsAndExactIntegers)
{
    using K = FieldValue::Kind;
    const struct
    {
        const char *json;
        K kind;
        FieldValue expected;
    } cases[] = {
        {"null", K::Null, FieldValue()},
        {"9223372036854775807", K::Integer, FieldValue(std::numeric_limits<qint64>::max())},
        {"-9223372036854775808", K::Integer, FieldValue(std::numeric_limits<qint64>::min())},
        {"9007199254740993", K::Integer, FieldValue(qint64(9007199254740993))}, // 2^53 + 1
        {"2.9", K::Double, FieldValue(2.9)},
        {"-1.5", K::Double, FieldValue(-1.5)},
        {"1e300", K::Double, FieldValue(1e300)},
        {"\"12\"", K::Text, FieldValue(u"12")},
        {"\"\"", K::Text, FieldValue(QString())},
        {"true", K::Other, FieldValue::other(QLatin1StringView("a boolean"))},
        {"[1]", K::Other, FieldValue::other(QLatin1StringView("an array"))},
        {"{}", K::Other, FieldValue::other(QLatin1StringView("an object"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const FieldValue v = fromJsonText(c.json);
        EXPECT_EQ(v.kind(), c.kind);
        EXPECT_EQ(v, c.expected);
    }
    // A qint64 handed to QJsonValue directly stays exact as well.
    EXPECT_EQ(FieldValue::fromJson(QJsonValue(qint64(1) << 62 | 1)).integer(), (qint64(1) << 62) | 1);
}

// Integers go back out to JSON text exactly, and text read from UTF-8 equals text made directly.
TEST(FieldValue, ToJsonAndUtf8Text)
{
    const qint64 big = std::numeric_limits<qint64>::max() - 1;
    QJsonObject o{{"a", FieldValue(big).toJson()}, {"b", FieldValue().toJson()}};
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    EXPECT_EQ(text, QByteArray("{\"a\":9223372036854775806,\"b\":null}"));
    EXPECT_EQ(FieldValue::fromJson(QJsonDocument::fromJson(text).object().value("a")).integer(), big);

    for (const char *s : {"", "[]", "{}", "[1,3]", "任务"}) {
        SCOPED_TRACE(s);
        const FieldValue v = FieldValue::fromUtf8(s, qsizetype(strlen(s)));
        EXPECT_TRUE(v.isText());
        EXPECT_EQ(v.text(), QString::fromUtf8(s));
    }
}

// The map keeps insertion order, replaces in place, removes, and looks keys up from a moving cursor.
TEST(FieldMap, OrderedEditsAndCursorLookup)
{
    FieldMap m;
    m.insert("b", 1);
    m.insert("a", u"x");
    m.insert("c", 2.5);
    m.insert("b", 7); // replaces, keeps position
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m.keyAt(0), "b");
    EXPECT_EQ(m.keyAt(1), "a");
    EXPECT_EQ(m.value("b"), FieldValue(7));
    EXPECT_TRUE(m.value("missing").isNull());
    EXPECT_EQ(m.find("missing"), nullptr);

    qsizetype cursor = 0;
    EXPECT_EQ(*m.findFrom(QLatin1StringView("a"), cursor), FieldValue(u"x"));
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(*m.findFrom(QLatin1StringView("b"), cursor), FieldValue(7)); // wraps around
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(m.findFrom(QLatin1StringView("zz"), cursor), nullptr);
    EXPECT_EQ(cursor, 1);

    EXPECT_TRUE(m.remove("a"));
    EXPECT_FALSE(m.remove("a"));
    EXPECT_EQ(m.keys(), (FieldMap::Keys{"b", "c"}));

    const FieldMap back = FieldMap::fromJsonObject(m.toJsonObject());
    EXPECT_EQ(back.value("b"), FieldValue(7));
    EXPECT_EQ(back.value("c"), FieldValue(2.5));
}
