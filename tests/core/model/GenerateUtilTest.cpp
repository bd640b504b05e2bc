#include "core/toolkit/GenerateUtil.h"
#include "core/base/FakeClock.h"
#include "core/base/SpUtil.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarnwick;

// An id is the stored account id (-1 when none), the clock's epoch ms and 10 of the 62 letters and
// digits; ids made in the same millisecond still differ.
TEST(GenerateUtil, IndexIdFormat)
{
    QTemporaryDir dir;
    QCoro::waitFor(SpUtil::initAt(dir.path() + QStringLiteral("/settings.json")));
    const std::shared_ptr<void> closeStore(nullptr, [](void *) { SpUtil::resetForTests(); });
    ScopedFakeClock clock(1735689600123);

    const QRegularExpression shape(QStringLiteral("^(-?\\d+)_(\\d+)_([0-9A-Za-z]{10})$"));
    const auto match = shape.match(GenerateUtil::generateIndexId());
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1), QStringLiteral("-1"));
    EXPECT_EQ(match.captured(2), QStringLiteral("1735689600123"));

    QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), 9007199254740993));
    EXPECT_TRUE(
        GenerateUtil::generateIndexId().startsWith(QStringLiteral("9007199254740993_1735689600123_")));

    QSet<QString> ids;
    for (int i = 0; i < 1000; ++i)
        ids.insert(GenerateUtil::generateIndexId());
    EXPECT_EQ(ids.size(), 1000);
}
