/*
 * Uploads small picture files through CosUtil to the test server's bucket and checks both ends:
 * the addresses and toasts the client produces, and the objects the server reports through control
 * calls. Each test signs in a random user first, because object keys begin with the user's id and
 * the credentials are issued to that user. Faults are set before the upload they should hit, and
 * the toasts of one upload are compared in file order. The last test skips the upload helper and
 * puts objects directly, so that it can combine one user's credentials with another user's key.
 */
#include "ServerTestSupport.h"

#include "core/net/CosUtil.h"
#include "core/net/TempCosEntity.h"

#include <QRegularExpression>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// Only the description-image upload asks here; the prefix test gets its credentials from another
// path, so it does not add to these arrivals.
const QString kCredentials = QStringLiteral("/other/getCosInfoSubImage/v1");

class CosUploadServerTest : public ServerTest
{
protected:
    // The file is flushed and closed when QFile goes out of scope, so the bytes are on disk before
    // the caller passes the path on.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

// A header followed by 64 filler bytes: enough to tell the type by content, though not a complete
// picture. The JPEG sample is 20 + 64 = 84 bytes, the size the bucket must report.
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000") + QByteArray(64, 'j');
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(64, 'p');
} // namespace

// Three files, the second refused by the bucket: the first and third arrive under keys of the
// user, with the type of what each file holds; the toasts say success, failure, success.
TEST_F(CosUploadServerTest, UploadWithOneFailure)
{
    const qint64 user = uniqueUserId();
    signInOnServer(user);
    control(QStringLiteral("/__test/cos/fail"), { { "userId", user }, { "nth", 2 } });
    // photo.png holds JPEG bytes, so a type taken from the file name would show up as image/png in
    // the check below.
    const QStringList paths { writeFile(QStringLiteral("photo.png"), kJpeg),
        writeFile(QStringLiteral("second.jpg"), kJpeg), writeFile(QStringLiteral("third.png"), kPng) };

    const QStringList addresses = drive(CosUtil::uploadDescriptionImages(paths));

    // Fatal, because keys.at(1) is read later. A refused file leaves no empty entry: index 1 is
    // third.png, not second.jpg.
    ASSERT_EQ(addresses.size(), 2);
    const QString publicBase = serverBase() + QStringLiteral("/cos/test-bucket/");
    // For user 1234567 a key is "1234567/", 13 digits, 10 letters or digits, then ".png". Both
    // files that arrive are named .png, so one pattern fits both.
    const QRegularExpression keyForm(QStringLiteral("^%1/\\d{13}[0-9A-Za-z]{10}\\.png$").arg(user));
    QStringList keys;
    for (const QString &address : addresses) {
        ASSERT_TRUE(address.startsWith(publicBase)) << address.toStdString();
        keys << address.mid(publicBase.size());
        EXPECT_TRUE(keyForm.match(keys.last()).hasMatch()) << keys.last().toStdString();
    }
    EXPECT_NE(keys.at(0), keys.at(1));
    const QJsonObject first = control(QStringLiteral("/__test/cos/object"), { { "key", keys.at(0) } });
    EXPECT_EQ(first.value("type").toString(), QStringLiteral("image/jpeg")) << "a JPEG under a .png key";
    EXPECT_EQ(first.value("size").toInt(), kJpeg.size());
    const QJsonObject third = control(QStringLiteral("/__test/cos/object"), { { "key", keys.at(1) } });
    EXPECT_EQ(third.value("type").toString(), QStringLiteral("image/png"));

    // The whole list is compared, so an extra toast or another order fails too. Only the failure
    // names its file, on a second line.
    const QList<std::pair<ToastType, QString>> expected { { ToastType::success, QStringLiteral("上传成功") },
        { ToastType::error, QStringLiteral("上传失败\nsecond.jpg") },
        { ToastType::success, QStringLiteral("上传成功") } };
    EXPECT_EQ(toasts, expected);
    EXPECT_EQ(arrivals(kCredentials), 1) << "one credential request serves all files";
}

// No files: no request. Credentials refused: the server's message, nothing uploaded. A file that
// cannot be read fails alone.
TEST_F(CosUploadServerTest, RefusalsAndMissingFiles)
{
    signInOnServer(uniqueUserId());
    EXPECT_TRUE(drive(CosUtil::uploadDescriptionImages({})).isEmpty());
    EXPECT_EQ(arrivals(kCredentials), 0);

    // The count of 1 uses the fault up on the next request, so the mixed upload further down gets
    // real credentials.
    fault(kCredentials, QStringLiteral("envelope"), 1, { { "code", 500 }, { "msg", "存储服务不可用" } });
    const QStringList one { writeFile(QStringLiteral("a.png"), kPng) };
    EXPECT_TRUE(drive(CosUtil::uploadDescriptionImages(one)).isEmpty());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.at(0), std::make_pair(ToastType::error, QStringLiteral("存储服务不可用")));

    // Toasts add up over the calls of a test; without this the indexes below would still see the
    // refusal.
    toasts.clear();
    // The unreadable file comes first, which shows that the upload goes on to b.png after a
    // failure.
    const QStringList mixed { dir.path() + QStringLiteral("/missing.png"), writeFile(QStringLiteral("b.png"), kPng) };
    EXPECT_EQ(drive(CosUtil::uploadDescriptionImages(mixed)).size(), 1);
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts.at(0), std::make_pair(ToastType::error, QStringLiteral("上传失败\nmissing.png")));
}

// Temporary credentials serve only their own user's prefix: a key under another user's id is
// refused by the bucket, and the server takes as avatar only an uploaded picture of that prefix.
TEST_F(CosUploadServerTest, CredentialsServeOnlyTheirUsersPrefix)
{
    const qint64 user = uniqueUserId();
    signInOnServer(user);
    const auto reply = drive(DioManager::instance().request<TempCosEntity>(
        ApiMethod::GET, QStringLiteral("/other/getCosInfo/v1")));
    ASSERT_TRUE(reply.isSuccess());
    const TempCosCredentials credentials = reply.data->credentials;
    const QString own = CosUtil::avatarKey(user);
    const QString foreign = CosUtil::avatarKey(user + 1);
    // For user 1234567 this is "1234567/../1234568/x.png": it begins with the user's own prefix
    // but resolves to the neighbour's. A comparison of the leading characters alone would accept
    // it.
    const QString sneaky = QStringLiteral("%1/../%2/x.png").arg(user).arg(user + 1);
    EXPECT_TRUE(drive(CosUtil::putObject(credentials, own, kJpeg, QStringLiteral("image/jpeg"))).ok);
    for (const QString &key : { foreign, sneaky }) {
        const CosUtil::PutResult put
            = drive(CosUtil::putObject(credentials, key, kJpeg, QStringLiteral("image/jpeg")));
        EXPECT_FALSE(put.ok) << key.toStdString();
        EXPECT_EQ(put.failure, QStringLiteral("HTTP 403")) << key.toStdString();
    }
    // An empty object means that the bucket holds nothing under the key, so the 403 was not sent
    // after storing the bytes.
    EXPECT_TRUE(control(QStringLiteral("/__test/cos/object"), { { "key", foreign } }).isEmpty());

    const QString base = serverBase() + QStringLiteral("/cos/test-bucket/");
    // Only the picture uploaded above is accepted. The others each break one condition: another
    // user's prefix, a key with no object behind it, and the user's own key on a different host.
    for (const auto &[avatar, code] : { std::pair { base + own, 200 }, { base + foreign, 20123 },
             { base + QStringLiteral("%1/never-uploaded.png").arg(user), 20123 },
             { QStringLiteral("https://elsewhere.example.com/%1").arg(own), 20123 } }) {
        DioManager::RequestArgs<NoData> args { .data = { { "avatar", avatar } } };
        EXPECT_EQ(
            drive(DioManager::instance().request<NoData>(ApiMethod::POST, "/account/updateAvatar/v1", args))
                .code,
            code)
            << avatar.toStdString();
    }
}
