// What the category dialog does with a picked parent: loops refused, moves out of, into or
// between shared lists refused with the reason's text, everything else taken.
#include "../categories/CategoryTestSupport.h"

#include "core/toolkit/CategoryParentPick.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
CategoryEntity cat(const char *id, const char *parent = "", qint64 owner = 5)
{
    return CategoryEntity { .categoryIndexId = QString::fromLatin1(id),
        .parentIndexId = QString::fromLatin1(parent),
        .title = QString::fromLatin1(id),
        .syncState = 100,
        .ownerId = owner };
}

class CategoryParentPickTest : public CategoryDbTest
{
};
} // namespace

// Signed in as 5: "mine" ─ "mine/sub" ─ "mine/sub/leaf", "other" personal; "shared" (created by
// 9) ─ "shared/sub", "shared2" (created by 9) shared too.
TEST_F(CategoryParentPickTest, DecisionTable)
{
    setUser(5);
    for (const CategoryEntity &c : { cat("mine"), cat("sub", "mine"), cat("leaf", "sub"), cat("other"),
             cat("shared", "", 9), cat("ssub", "shared", 9), cat("shared2", "", 9) }) {
        putCategory(c);
    }
    const auto row = [](const char *id) { return storedCategory(QString::fromLatin1(id)); };
    const QString loop = QStringLiteral("不能将自身或子分类设置为上级分类");
    struct Case
    {
        const char *edited; // "" = a new category
        const char *currentParent;
        const char *picked; // "" = the root row
        bool accepted;
        QString error;
    } cases[] = {
        { "mine", "", "", true, {} },
        { "sub", "mine", "", true, {} },
        { "", "mine", "", true, {} },
        { "", "", "shared", true, {} },
        { "sub", "mine", "other", true, {} },
        { "mine", "", "mine", false, loop },
        { "mine", "", "leaf", false, loop },
        { "sub", "mine", "leaf", false, loop },
        { "ssub", "shared", "", false, QStringLiteral("不支持将共享清单内容移动到非共享清单或收集箱") },
        { "ssub", "shared", "shared2", false, QStringLiteral("不支持在不同共享清单之间移动") },
        { "other", "", "shared", false, QStringLiteral("不支持从非共享清单移动到共享清单") },
    };
    for (const Case &c : cases) {
        const std::optional<CategoryEntity> edited
            = *c.edited ? row(c.edited) : std::nullopt;
        const std::optional<CategoryEntity> picked = *c.picked ? row(c.picked) : std::nullopt;
        const CategoryParentPick out
            = drive(CategoryParentPick::decide(edited, QString::fromLatin1(c.currentParent), picked));
        SCOPED_TRACE(std::string(c.edited) + " -> " + c.picked);
        EXPECT_EQ(out.accepted, c.accepted);
        EXPECT_EQ(out.error, c.error);
        if (out.accepted) {
            EXPECT_EQ(out.parent ? out.parent->categoryIndexId : QString(), QString::fromLatin1(c.picked));
        }
    }
}
