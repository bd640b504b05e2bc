/*
 * Keeps key-value secrets as one JSON object on disk. Each operation loads the whole object from
 * the path afresh, so no state but the path is shared between calls. Writing and removing both go
 * through `store`, which changes one entry and replaces the whole file. The file work is done
 * synchronously inside the coroutines, none of which suspends for it.
 */
#include "core/net/FileSecretBackend.h"

#include "core/base/LogUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {
// A missing file gives an empty object, since nothing has been stored yet; nothing is returned
// only when a file exists but cannot be opened or parsed.
std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        return QJsonObject();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtil::w(QStringLiteral("secret file unreadable: ") + file.errorString());
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        LogUtil::w(QStringLiteral("secret file is not a JSON object"));
        return std::nullopt;
    }
    // A file that others could read is narrowed at once.
    if (file.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
            | QFileDevice::WriteOther)) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return document.object();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // One write may take only part of the bytes: if 60 of 100 are taken, the next call starts at
    // offset 60 and asks for 40.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            // A signal interrupted the call before any byte was written, so the same range is
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

FileSecretBackend::FileSecretBackend(QString path)
    : m_path(path.isEmpty() ? defaultPath() : std::move(path))
{
}

QString FileSecretBackend::defaultPath()
{
    // This folder contains the organization and application names, so they must be set before the
    // default path is asked for.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/secrets.json");
}

QCoro::Task<std::optional<QString>> FileSecretBackend::read(QString key)
{
    const std::optional<QJsonObject> object = readObject(m_path);
    if (!object) {
        co_return std::nullopt;
    }
    // A missing key and a value that is not a string both give the empty text.
    co_return object->value(key).toString();
}

QCoro::Task<bool> FileSecretBackend::write(QString key, QString value)
{
    co_return store(key, value);
}

QCoro::Task<bool> FileSecretBackend::remove(QString key)
{
    co_return store(key, std::nullopt);
}

bool FileSecretBackend::store(const QString &key, const std::optional<QString> &value)
{
    // A file that cannot be read or parsed counts as empty here, so the new file then holds no
    // entry but the one being stored.
    std::optional<QJsonObject> object = readObject(m_path);
    if (!object) {
        object = QJsonObject();
    }
    // No value means removal; an empty value is still stored as an entry, though `read` answers
    // the empty text for both.
    if (value) {
        object->insert(key, *value);
    } else {
        object->remove(key);
    }
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir)) {
        LogUtil::w(QStringLiteral("secret file folder cannot be made: ") + dir);
        return false;
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    // Written to a new file created with mode 0600 and renamed over the old one, so the secret is
    // never readable by others, not even for a moment, and a crash leaves one whole file.
    const QByteArray target = QFile::encodeName(m_path);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system. One left by a crash is removed first, or O_EXCL would fail.
    const QByteArray temp = target + ".tmp";
    ::unlink(temp.constData());
    // The mode applies only to a file that open creates, and O_EXCL makes sure that it does create
    // one.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogUtil::w(
            QStringLiteral("secret file cannot be written: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The data is flushed before the rename, so the final name does not come to point at content
    // that has not reached the disk.
    const bool ok = writeAll(fd, QJsonDocument(*object).toJson(QJsonDocument::Compact)) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        LogUtil::w(
            QStringLiteral("secret file cannot be written: ") + QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace tarnwick
