/*
 * Runs TagDiff::between over a table of old and new tag lists written as short ids, then turns the
 * resulting tags back into ids so that each row compares as plain string lists.
 */
#include "core/categories/TagDiff.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
// The title is the id in upper case, so equal ids also carry equal titles; only the renamed tag at
// the end separates the two.
QList<Tag> tags(std::initializer_list<const char *> ids)
{
    QList<Tag> out;
    for (const char *id : ids) {
        out.append(Tag{.tagIndexId = QString::fromLatin1(id), .title = QString::fromLatin1(id).toUpper()});
    }
    return out;
}
QStringList ids(const QList<Tag> &list)
{
    QStringList out;
    for (const Tag &t : list) {
        out.append(t.tagIndexId);
    }
    return out;
}
} // namespace

// Tags are compared by id only, and each side keeps its own order.
TEST(TagDiffTest, Table)
{
    struct Case
    {
        QList<Tag> oldTags, newTags;
        // Order counts: from a, b, c to d, b, the shared b drops out, leaving a, c removed and d
        // added.
        QStringList removed, added;
    } cases[] = {
        {tags({"a", "b"}), tags({"b", "a"}), {}, {}},
        {tags({}), tags({"c", "a"}), {}, {"c", "a"}},
        {tags({"a", "b", "c"}), tags({"d", "b"}), {"a", "c"}, {"d"}},
        {tags({"a"}), tags({}), {"a"}, {}},
    };
    for (const Case &c : cases) {
        const TagDiff diff = TagDiff::between(c.oldTags, c.newTags);
        EXPECT_EQ(ids(diff.removed), c.removed);
        EXPECT_EQ(ids(diff.added), c.added);
        // Only the first row, a pure reordering, expects true here.
        EXPECT_EQ(diff.isEmpty(), c.removed.isEmpty() && c.added.isEmpty());
    }
    // A renamed copy of a tag is still the same tag.
    Tag renamed = tags({"a"}).first().copyWith({.title = QStringLiteral("新名字")});
    EXPECT_TRUE(TagDiff::between(tags({"a"}), {renamed}).isEmpty());
}
