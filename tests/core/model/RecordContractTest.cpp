#include "RandomValues.h"

#include "core/model/CategoryEntity.h"
#include "core/model/CategoryMember.h"
#include "core/model/CoreDataTemplate.h"
#include "core/model/Summary.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/model/Tomato.h"
#include "core/model/Trob.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

// What every stored record type promises, checked on all nine by the same tests.

using namespace tarnwick;

namespace {

template <typename R> class RecordContract : public ::testing::Test
{
};

using StoredRecords = ::testing::Types<Todo, CategoryEntity, Tag, TodoTag, Trob, Tomato, Summary,
                                       CoreDataTemplate, CategoryMember>;
TYPED_TEST_SUITE(RecordContract, StoredRecords);

template <typename R> QStringList fieldNames()
{
    QStringList names;
    R::visitFields([&](QLatin1StringView name, auto) { names << QString(name); });
    return names;
}

// Whether decoding accepts `value` for a field whose member has the type of `member`.
template <typename R, typename M> bool accepts(M R::*, const FieldValue &value)
{
    if (value.isNull())
        return true;
    if constexpr (std::is_same_v<M, QString>) {
        return value.isText();
    } else {
        if (value.isInteger())
            return true;
        const double d = value.real();
        return value.isDouble() && std::isfinite(d) && d > -9.3e18 && d < 9.3e18;
    }
}

template <typename R, typename M> bool isTextField(M R::*)
{
    return std::is_same_v<M, QString>;
}

} // namespace

// An empty map, a map of nulls and an empty JSON object all decode to the default record, without id.
TYPED_TEST(RecordContract, EmptyMapGivesTheDefaultRecord)
{
    using R = TypeParam;
    EXPECT_EQ(R::fromJson(FieldMap()), R{});
    EXPECT_EQ(R::fromJson(QJsonObject()), R{});
    FieldMap nulls;
    R::visitFields([&](QLatin1StringView name, auto) { nulls.insert(QByteArrayView(name.data(), name.size()), {}); });
    EXPECT_EQ(R::fromJson(nulls), R{});
    EXPECT_FALSE(R::fromJson(FieldMap()).id.has_value());
}

// The map form has one entry per field in declaration order, the text form lists the same names in
// the same order, and both start with `id` even when it is empty.
TYPED_TEST(RecordContract, MapAndTextFormFollowDeclarationOrder)
{
    using R = TypeParam;
    const FieldMap map = R{}.toJson();
    const QStringList names = fieldNames<R>();
    ASSERT_EQ(map.size(), R::fieldCount);
    ASSERT_EQ(names.size(), R::fieldCount);
    QString expectedText = QString(R::recordName) + QLatin1Char('(');
    for (qsizetype i = 0; i < map.size(); ++i) {
        EXPECT_EQ(QString::fromUtf8(map.keyAt(i)), names.at(i));
        expectedText += (i ? QStringLiteral(", ") : QString()) + names.at(i) + QStringLiteral(": ");
        const FieldValue &v = map.valueAt(i);
        expectedText += v.isNull() ? QStringLiteral("null") : v.isText() ? v.text() : QString::number(v.integer());
    }
    EXPECT_EQ(names.first(), QStringLiteral("id"));
    EXPECT_TRUE(map.valueAt(0).isNull());
    EXPECT_EQ(R{}.toString(), expectedText + QLatin1Char(')'));
    EXPECT_TRUE(R{}.toString().startsWith(QString(R::recordName) + QStringLiteral("(id: null, ")));
}

// Random records survive toJson/fromJson, the JSON object form and JSON text unchanged, hash included.
TYPED_TEST(RecordContract, RoundTripsThroughMapAndJsonText)
{
    using R = TypeParam;
    test::RandomValues random(0x5eed0001);
    for (int i = 0; i < 300; ++i) {
        const R r = random.record<R>();
        const R back = R::fromJson(r.toJson());
        ASSERT_EQ(back, r) << r.toString().toStdString();
        EXPECT_EQ(qHash(back), qHash(r));
        const QByteArray text = QJsonDocument(r.toJson().toJsonObject()).toJson(QJsonDocument::Compact);
        ASSERT_EQ(R::fromJson(QJsonDocument::fromJson(text).object()), r) << text.toStdString();
    }
}

// Changing any single field, bookkeeping ones included, makes the records unequal.
TYPED_TEST(RecordContract, EveryFieldTakesPartInEquality)
{
    using R = TypeParam;
    test::RandomValues random(0x5eed0002);
    const R base = random.record<R>();
    const FieldMap map = base.toJson();
    for (qsizetype i = 0; i < map.size(); ++i) {
        FieldMap changed = map;
        const FieldValue &old = map.valueAt(i);
        FieldValue other = old.isText() ? FieldValue(old.text() + QLatin1Char('x'))
            : old.isNull()              ? FieldValue(1)
                                        : FieldValue(old.integer() ^ 1);
        changed.insert(map.keyAt(i), other);
        EXPECT_NE(R::fromJson(changed), base) << "field " << map.keyAt(i).toByteArray().toStdString();
    }
}

// Maps of random keys and kinds never crash decoding: it succeeds exactly when every field's value
// has an acceptable kind, and otherwise throws RecordDecodeError naming the record.
TYPED_TEST(RecordContract, RandomMapsDecodeOrFailCleanly)
{
    using R = TypeParam;
    test::RandomValues random(0x5eed0003);
    const QStringList names = fieldNames<R>();
    for (int i = 0; i < 2000; ++i) {
        // Mostly well-kinded values, some of any kind, some keys missing, in shuffled order.
        std::vector<std::pair<QByteArray, FieldValue>> entries;
        R::visitFields([&](QLatin1StringView name, auto member) {
            if (random.pick(4) == 0)
                return;
            FieldValue v;
            if (random.pick(12) == 0)
                v = random.anyValue();
            else if (isTextField(member))
                v = random.text();
            else if (random.pick(4) == 0)
                v = double(random.integer() % 1000000) + 0.5;
            else
                v = random.integer();
            entries.emplace_back(QByteArray(name.data(), name.size()), v);
        });
        if (random.pick(2))
            entries.emplace_back("c_title", random.anyValue()); // a joined query's extra column
        for (std::size_t k = entries.size(); k > 1; --k)
            std::swap(entries[k - 1], entries[random.pick(k)]);
        FieldMap map;
        for (const auto &[key, value] : entries)
            map.insert(key, value);
        bool valid = true;
        R::visitFields([&](QLatin1StringView name, auto member) {
            if (const FieldValue *v = map.find(name))
                valid = valid && accepts(member, *v);
        });
        try {
            const R r = R::fromJson(map);
            EXPECT_TRUE(valid);
            EXPECT_EQ(R::fromJson(r.toJson()), r);
        } catch (const RecordDecodeError &e) {
            EXPECT_FALSE(valid);
            EXPECT_EQ(e.record(), QString(R::recordName));
            EXPECT_TRUE(names.contains(e.field()));
        }
    }
}
