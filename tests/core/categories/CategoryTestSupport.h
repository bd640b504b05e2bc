#pragma once

#include "../tasks/TaskTestSupport.h"

#include "core/categories/CategoryHooks.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"

namespace tarnwick::test {

// A task database (see TaskDbTest) with category rows written straight into the table and the
// entry panel's hooks replaced by a recorder: the pending entry's category is a plain text.
class CategoryDbTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        categoryHooks() = CategoryHooks {
            .pendingEntryCategoryIndexId = [] { return pendingCategory(); },
            .setPendingEntryCategoryIndexId = [](const QString &id) { pendingCategory() = id; },
            .pendingEntryCategoryDeleted = {},
        };
        pendingCategory().clear();
    }
    void TearDown() override
    {
        categoryHooks() = CategoryHooks {};
        TaskDbTest::TearDown();
    }

    static QString &pendingCategory()
    {
        static QString id;
        return id;
    }

    // A category row as sync or an older version would leave it (userId defaults to the user).
    static CategoryEntity putCategory(CategoryEntity category)
    {
        if (category.userId == -1) {
            category.userId = SpUtil::getInt(QStringLiteral("userId"), -1);
        }
        drive(CategoryDao::instance().insert(category, false));
        return storedCategory(category.categoryIndexId).value_or(CategoryEntity {});
    }
    static std::optional<CategoryEntity> storedCategory(const QString &id)
    {
        return drive(CategoryDao::instance().getCategoryWithIndexId(id));
    }
    static void putMember(
        const QString &rootId, qint64 userId, qint64 state, qint64 canWrite, qint64 isAdmin = 0)
    {
        drive(CategoryMemberDao::instance().insert(CategoryMember { .categoryId = rootId,
            .userId = userId,
            .state = state,
            .isAdmin = isAdmin,
            .canWrite = canWrite }));
    }
};

} // namespace tarnwick::test
