#include "ToolkitTestSupport.h"

#include "common/Drive.h"
#include "core/base/SpUtil.h"
#include "ui/toolkit/FeedBackUtil.h"
#include "ui/toolkit/UrlUtil.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using FeedBackUtilTest = ToolkitFixture;
} // namespace

// The subject names the program, the topic and the user; keys and values are encoded as URI
// components, so a "&" or "=" in the topic cannot add parameters to the mail.
TEST_F(FeedBackUtilTest, SubjectAndQuery)
{
    drive(SpUtil::putInt(QStringLiteral("userId"), 42));
    const QString subject = FeedBackUtil::subjectFor(QStringLiteral("反馈"));
    EXPECT_TRUE(subject.startsWith(QStringLiteral("[")));
    EXPECT_TRUE(subject.contains(QStringLiteral("]反馈（ID：42/")));
    EXPECT_TRUE(subject.endsWith(QStringLiteral("/unknown/windows/windows/SDK：unknown）")));
    EXPECT_EQ(FeedBackUtil::encodeQueryParameters(
                  { { QStringLiteral("subject"), QStringLiteral("a&b=c d") }, { QStringLiteral("x"), QStringLiteral("统") } }),
        QStringLiteral("subject=a%26b%3Dc%20d&x=%E7%BB%9F"));
}

// The mail opens to the configured address only; without one, with an address that would change
// the URI, or without a mail program the user hears why.
TEST_F(FeedBackUtilTest, OpensTheConfiguredAddressOnly)
{
    QStringList opened;
    bool canOpen = true;
    UrlUtil::setOpener([&](const QUrl &url) {
        opened << url.toString(QUrl::FullyEncoded);
        return canOpen;
    });
    const QString failed = QStringLiteral("打开邮箱失败，请检查是否已安装邮箱软件");
    const struct
    {
        const char *address;
        bool canOpen;
        QStringList opened;
        int toasts;
    } rows[] = {
        { "help@example.com", true, { "mailto:help@example.com?subject=x" }, 0 },
        { "help@example.com", false, { "mailto:help@example.com?subject=x" }, 1 },
        { "", true, {}, 1 },
        { "help@example.com?cc=all@example.com", true, {}, 1 },
    };
    for (const auto &row : rows) {
        opened.clear();
        toasts.clear();
        canOpen = row.canOpen;
        qputenv("TARNWICK_SUPPORT_EMAIL", row.address);
        drive(FeedBackUtil::openUri(QStringLiteral("subject=x")));
        EXPECT_EQ(opened, row.opened) << row.address;
        ASSERT_EQ(toasts.size(), row.toasts) << row.address;
        if (row.toasts) {
            EXPECT_EQ(toasts[0].second, failed);
        }
    }
    qunsetenv("TARNWICK_SUPPORT_EMAIL");
    UrlUtil::setOpener({});
}
