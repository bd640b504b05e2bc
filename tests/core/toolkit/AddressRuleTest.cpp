/*
 * Checks which addresses may be opened or loaded, how file names are made from them, and how image
 * downloads and toasts report their outcome. The download tests put a fake fetcher and mostly a
 * fake saver into ImageUtil, run the task through test::drive and then read what the fakes and the
 * Recorder noted. Fetcher, saver and toast sinks are set through static calls and outlast a single
 * test, so a test that sets them holds a Recorder, whose destructor resets them.
 */
#include "core/toolkit/AddressRule.h"
#include "common/Drive.h"
#include "core/toolkit/ImageUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tarnwick;

// Links: http and https after a click; https only when the server chose the link; never another
// scheme or an address without a host.
TEST(AddressRule, LinkTable)
{
    // The two flags are the expected answers for the same address from the two link sources. Only
    // the plain http row tells them apart.
    const struct
    {
        const char *url;
        bool userClick;
        bool server;
    } rows[] = {
        { "https://example.com/a?b=c", true, true },
        { "HTTPS://example.com", true, true },
        { "http://example.com", true, false },
        { "file:///etc/passwd", false, false },
        { "ftp://example.com/x", false, false },
        { "javascript:alert(1)", false, false },
        { "mailto:a@example.com", false, false },
        { "tarnwick://open", false, false },
        { "https://", false, false },
        { "https:///path", false, false },
        { "/relative/path", false, false },
        { "", false, false },
    };
    for (const auto &row : rows) {
        const QUrl url(QString::fromUtf8(row.url));
        EXPECT_EQ(AddressRule::mayOpenLink(url, LinkSource::userClick), row.userClick) << row.url;
        EXPECT_EQ(AddressRule::mayOpenLink(url, LinkSource::server), row.server) << row.url;
    }
}

// Pictures: https anywhere, http only from loopback.
TEST(AddressRule, PictureTable)
{
    const struct
    {
        const char *url;
        bool allowed;
    } rows[] = {
        { "https://cdn.example.com/a.png", true },
        { "http://cdn.example.com/a.png", false },
        { "http://127.0.0.1:8080/a.png", true },
        { "http://127.9.9.9/a.png", true },
        { "http://localhost/a.png", true },
        { "http://LOCALHOST:3000/a.png", true },
        { "http://[::1]:3000/a.png", true },
        { "http://10.0.0.1/a.png", false },
        { "http://localhost.example.com/", false },
        { "file:///home/u/a.png", false },
        { "data:image/png;base64,AAAA", false },
        { "assets/images/a.png", false },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(AddressRule::mayLoadPicture(QUrl(QString::fromUtf8(row.url))), row.allowed) << row.url;
    }
}

// File names from addresses: the last path segment, decoded and cleaned.
TEST(AddressRule, FileNameTable)
{
    // Separators count after decoding too: "..%2F..%2Fetc%2Fpasswd" becomes "../../etc/passwd", of
    // which "passwd" is left, and %5C, a backslash, cuts the same way. The slash in a query does
    // not count. Characters unfit for a name turn into "_", so "b:c*?.png" gives "b_c__.png", and
    // a name with nothing left becomes "image".
    const struct
    {
        const char *url;
        const char *name;
    } rows[] = {
        { "https://x.com/img/photo.jpg", "photo.jpg" },
        { "https://x.com/img/photo.jpg?token=1/2", "photo.jpg" },
        { "https://x.com/a/..%2F..%2Fetc%2Fpasswd", "passwd" },
        { "https://x.com/a/..%5C..%5Cwin.ini", "win.ini" },
        { "https://x.com/a/..", "image" },
        { "https://x.com/", "image" },
        { "https://x.com/a/.hidden", "hidden" },
        { "https://x.com/a/b%3Ac%2A%3F.png", "b_c__.png" },
        { "https://x.com/a/%E5%9B%BE%E7%89%87.png", "图片.png" },
        { "https://x.com/a/name%00.png", "name_.png" },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(AddressRule::fileNameFromUrl(QUrl(QString::fromUtf8(row.url))), QString::fromUtf8(row.name))
            << row.url;
    }
    // At 305 characters the name is over the limit. The cut must come out of the stem, since the
    // extension has to survive.
    const QString longName = QString(300, u'a') + QStringLiteral(".jpeg");
    const QString cut = AddressRule::sanitizeFileName(longName);
    EXPECT_EQ(cut.size(), AddressRule::kMaxFileNameLength);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".jpeg")));
    EXPECT_EQ(AddressRule::sanitizeFileName(QStringLiteral(" . ")), QStringLiteral("image"));
}

// A taken name gets " (n)"; nothing is overwritten.
TEST(AddressRule, UniqueFileName)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    EXPECT_EQ(AddressRule::uniqueFileName(d, "a.png"), QStringLiteral("a.png"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(d.filePath("a.png")).open(QIODevice::WriteOnly);
    QFile(d.filePath("a (1).png")).open(QIODevice::WriteOnly);
    QFile(d.filePath("noext")).open(QIODevice::WriteOnly);
    // Both "a.png" and "a (1).png" are taken, so counting goes on to 2. The number goes before the
    // extension, or at the end when there is none.
    EXPECT_EQ(AddressRule::uniqueFileName(d, "a.png"), QStringLiteral("a (2).png"));
    EXPECT_EQ(AddressRule::uniqueFileName(d, "noext"), QStringLiteral("noext (1)"));
}

namespace {
// Serves images from a map keyed by the full address. An address that is not in the map acts as
// unreachable, and each request is noted in asked, failed ones included.
class FakeFetcher : public ImageFetcher
{
public:
    std::map<QString, QByteArray> images;
    QStringList asked;
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
    {
        asked << url.toString();
        const auto it = images.find(url.toString());
        if (it == images.end()) {
            co_return std::nullopt;
        }
        // A copy: the task's result takes its value by moving it.
        co_return QByteArray(it->second);
    }
};

// Keeps names only and writes nothing to disk. As the result, an empty string means success and
// other text is the error to report; a failed name is not added to saved.
class FakeSaver : public GallerySaver
{
public:
    QStringList saved;
    QString failFor;
    QCoro::Task<QString> save(QByteArray, QString fileName) override
    {
        if (fileName == failFor) {
            co_return QStringLiteral("磁盘已满");
        }
        saved << fileName;
        co_return QString();
    }
};

// Puts toasts and loading changes into one list, so that tests can check their order as well. Both
// sinks capture this, so the object must stay in place and outlive whatever may show a toast.
struct Recorder
{
    QStringList events;
    Recorder()
    {
        ToastUtil::setSink([this](ToastType t, const QString &m) {
            events << QStringLiteral("toast%1:%2").arg(static_cast<int>(t)).arg(m);
        });
        // No value means that the indicator goes away, noted as "dismiss".
        ToastUtil::setLoadingSink([this](const std::optional<QString> &s) {
            events << (s ? QStringLiteral("loading:") + *s : QStringLiteral("dismiss"));
        });
    }
    // Without this reset a later toast would call into a destroyed Recorder, and the next test
    // would still use these fakes.
    ~Recorder()
    {
        ToastUtil::setSink({});
        ToastUtil::setLoadingSink({});
        ImageUtil::setFetcher(nullptr);
        ImageUtil::setSaver(nullptr);
    }
};

const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
} // namespace

// The thumbnail parameter goes after "?" or "&" and only once.
TEST(ImageUtil, DisplayUrl)
{
    const QString p = ImageUtil::kThumbnailParameter;
    EXPECT_EQ(ImageUtil::buildDisplayUrl(""), QString());
    EXPECT_EQ(ImageUtil::buildDisplayUrl("https://x/a.png"), "https://x/a.png?" + p);
    EXPECT_EQ(ImageUtil::buildDisplayUrl("https://x/a.png?v=1"), "https://x/a.png?v=1&" + p);
    // Feeding the result back in must change nothing, so an address that already has the parameter
    // can be passed again.
    const QString once = ImageUtil::buildDisplayUrl("https://x/a.png");
    EXPECT_EQ(ImageUtil::buildDisplayUrl(once), once);
}

// Three images, the second unreachable: the others are saved, one error card names the second,
// the result is false, and the loading indicator was up for the whole run.
TEST(ImageUtil, DownloadReportsFailuresTogether)
{
    Recorder rec;
    auto fetcher = std::make_shared<FakeFetcher>();
    auto saver = std::make_shared<FakeSaver>();
    fetcher->images["https://x/1.png"] = kPng;
    // This address has no extension, yet the saved name below is "3.png".
    fetcher->images["https://x/3"] = kPng;
    ImageUtil::setFetcher(fetcher);
    ImageUtil::setSaver(saver);
    const bool ok
        = test::drive(ImageUtil::downloadImages({ "https://x/1.png", "https://x/2.png", "https://x/3" }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(saver->saved, (QStringList { "1.png", "3.png" }));
    // The indicator is dismissed before the error card appears, and the failure gives one toast,
    // with no success toast beside it.
    EXPECT_EQ(rec.events, (QStringList { "loading:下载中", "dismiss", "toast3:https://x/2.png" }));
}

// Addresses the picture rule refuses are never fetched and count as failures; a saver error is
// reported with its text; all good gives "下载完成".
TEST(ImageUtil, DownloadRulesAndSaverErrors)
{
    Recorder rec;
    auto fetcher = std::make_shared<FakeFetcher>();
    auto saver = std::make_shared<FakeSaver>();
    // The fetcher could serve this picture, so its absence from asked shows that the rule stopped
    // it before any request.
    fetcher->images["http://evil.example/a.png"] = kPng;
    fetcher->images["https://x/b.png"] = kPng;
    saver->failFor = "b.png";
    ImageUtil::setFetcher(fetcher);
    ImageUtil::setSaver(saver);
    EXPECT_FALSE(test::drive(ImageUtil::downloadImages({ "http://evil.example/a.png", "https://x/b.png" })));
    EXPECT_EQ(fetcher->asked, (QStringList { "https://x/b.png" }));
    // Both failures share one toast, a line each: the refused address as it stands, then the
    // saver's error text after "imgUrl:".
    EXPECT_EQ(rec.events.last(), QStringLiteral("toast3:http://evil.example/a.png\nimgUrl:磁盘已满. "));

    // The same fakes stay installed for the second run; only the events and the forced failure are
    // cleared, so the list below holds that run alone.
    rec.events.clear();
    saver->failFor.clear();
    EXPECT_TRUE(test::drive(ImageUtil::downloadImages({ "https://x/b.png" })));
    EXPECT_EQ(rec.events, (QStringList { "loading:下载中", "dismiss", "toast1:下载完成" }));
}

// Blank messages show nothing; the real saver never replaces a file.
TEST(ToastUtil, BlankMessagesAndSaverKeepsFiles)
{
    Recorder rec;
    ToastUtil::showError(QStringLiteral(" \n\t "));
    ToastUtil::showInfo(QString());
    EXPECT_TRUE(rec.events.isEmpty());
    // Only the test for blankness ignores the spaces; the message itself is shown with them.
    ToastUtil::showWarning(QStringLiteral(" x "));
    EXPECT_EQ(rec.events, (QStringList { "toast2: x " }));

    // Pictures left from an earlier run would shift the numbers, giving "p (2).png" for instance,
    // so the folder is removed first.
    QDir(ImageUtil::picturesFolder()).removeRecursively();
    auto fetcher = std::make_shared<FakeFetcher>();
    fetcher->images["https://x/p.png"] = kPng;
    // Only the fetcher is replaced here, so the files really go to the pictures folder.
    ImageUtil::setFetcher(fetcher);
    // The same address twice makes the second save meet the first one's file: it becomes "p
    // (1).png", which sorts first because a space comes before a dot.
    EXPECT_TRUE(test::drive(ImageUtil::downloadImages({ "https://x/p.png", "https://x/p.png" })));
    const QDir pictures(ImageUtil::picturesFolder());
    EXPECT_EQ(pictures.entryList(QDir::Files, QDir::Name), (QStringList { "p (1).png", "p.png" }));
}
