#include "../categories/CategoryTestSupport.h"

#include "core/categories/CategoryService.h"
#include "core/entry/InputSelectedCategoryStream.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// The pending entry wired to the category side as the application wires it, on a real database.
class PendingEntryCategoryTest : public CategoryDbTest
{
protected:
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        installPendingEntryCategoryHooks(categoryHooks());
        for (const QString &key : { InputtingCoreDataNotifier::kTitleKey,
                 InputtingCoreDataNotifier::kContentKey, InputtingCoreDataNotifier::kCategoryKey }) {
            QCoro::waitFor(SpUtil::remove(key));
        }
        setUser(5);
    }
    static CategoryEntity cat(const char *id)
    {
        return CategoryEntity { .categoryIndexId = QString::fromLatin1(id),
            .title = QString::fromLatin1(id) };
    }
    static QString storedSetting()
    {
        return SpUtil::getString(InputtingCoreDataNotifier::kCategoryKey, QString());
    }
    static void deleteCategory(const char *id)
    {
        drive(CategoryService::instance().queryAndDeleteWithSubAndTodo(
            *storedCategory(QString::fromLatin1(id))));
    }
};
} // namespace

// The stream follows the entry's category id; deleting a category clears it from the entry and
// from the stored setting, also when only the setting still names it.
TEST_F(PendingEntryCategoryTest, FollowsAndForgetsDeletedCategory)
{
    putCategory(cat("work"));
    putCategory(cat("home"));
    InputtingCoreDataNotifier &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    InputSelectedCategoryStream &stream = globalProviderContainer().read(inputSelectedCategoryStreamProvider);
    const auto shows = [&stream](const QString &id) {
        return processEventsUntil([&] {
            const auto &v = stream.value();
            return v && (id.isEmpty() ? !v->has_value() : (v->has_value() && (*v)->categoryIndexId == id));
        });
    };

    entry.setNewCoreData(entry.value().copyWith({ .categoryIndexId = QStringLiteral("work") }));
    EXPECT_TRUE(shows(QStringLiteral("work")));
    entry.setCategoryIndexId(QStringLiteral("home"));
    EXPECT_TRUE(shows(QStringLiteral("home")));
    EXPECT_EQ(storedSetting(), QStringLiteral("work"));

    // Only the setting names it: the entry keeps its category, the setting forgets.
    deleteCategory("work");
    EXPECT_EQ(entry.value().categoryIndexId, QStringLiteral("home"));
    EXPECT_EQ(storedSetting(), QString());

    entry.setNewCoreData(entry.value());
    EXPECT_EQ(storedSetting(), QStringLiteral("home"));
    deleteCategory("home");
    EXPECT_EQ(entry.value().categoryIndexId, QString());
    EXPECT_EQ(storedSetting(), QString());
    EXPECT_TRUE(shows(QString()));
}
