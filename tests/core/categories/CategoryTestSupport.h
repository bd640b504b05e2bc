#pragma once

#include "../tasks/TaskTestSupport.h"

#include "core/categories/CategoryHooks.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"

namespace tarnwick::test {

// A task database (see TaskDbTest) with category rows written straight into the table and the
// task side's hooks replaced by recorders: trashing a category's tasks records the category and
// returns the ids in `tasksOf`; the pending entry's category is a plain text.
class CategoryDbTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        categoryHooks() = CategoryHooks {
            .deleteByCategoryIndexId = &CategoryDbTest::recordTrash,
            .pendingEntryCategoryIndexId = [] { return pendingCategory(); },
            .setPendingEntryCategoryIndexId = [](const QString &id) { pendingCategory() = id; },
            .pendingEntryCategoryDeleted = {},
        };
        trashed().clear();
        tasksOf().clear();
        pendingCategory().clear();
    }
    void TearDown() override
    {
        categoryHooks() = CategoryHooks {};
        TaskDbTest::TearDown();
    }

    static QCoro::Task<QStringList> recordTrash(QString categoryIndexId)
    {
        trashed().append(categoryIndexId);
        co_return tasksOf().value(categoryIndexId);
    }
    static QStringList &trashed()
    {
        static QStringList list;
        return list;
    }
    static QHash<QString, QStringList> &tasksOf()
    {
        static QHash<QString, QStringList> map;
        return map;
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
