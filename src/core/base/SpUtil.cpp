/*
 * Keeps typed settings in an in-memory hash and mirrors them to one JSON file. Opening loads the
 * file and publishes a single instance; before that, saving and lookup yield nothing and removal
 * yields false. A change alters the hash on the calling thread, serializes the whole of it and
 * queues a job on a one-thread pool, whose result the caller awaits. The hash has no lock of its
 * own, so reads and changes belong on one thread; the mutex guards just the serialized snapshot
 * and the last write result.
 */
#include "core/base/SpUtil.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {
std::unique_ptr<SpUtil> g_instance;

constexpr int kFormatVersion = 1;

// Wraps the value in an object with a single member whose key names the kind, so qint64 42 becomes
// {"int": "42"} and decodeStored() can restore the same variant alternative.
QJsonObject encodeStored(const SpUtil::Value &value)
{
    QJsonObject o;
    if (const auto *s = std::get_if<QString>(&value)) {
        o.insert(QStringLiteral("text"), *s);
    } else if (const auto *i = std::get_if<qint64>(&value)) {
        // A double cannot hold 9007199254740993 (2^53 + 1), but decimal text can.
        o.insert(QStringLiteral("int"), QString::number(*i));
    } else if (const auto *b = std::get_if<bool>(&value)) {
        o.insert(QStringLiteral("bool"), *b);
    } else if (const auto *r = std::get_if<double>(&value)) {
        o.insert(QStringLiteral("real"), *r);
    }
    return o;
}

std::optional<SpUtil::Value> decodeStored(const QJsonObject &o)
{
    // Requiring exactly one member also makes begin() valid to dereference below.
    if (o.size() != 1) {
        return std::nullopt;
    }
    const QString kind = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (kind == QLatin1String("text") && v.isString()) {
        return SpUtil::Value(v.toString());
    }
    if (kind == QLatin1String("int") && v.isString()) {
        bool ok = false;
        const qint64 i = v.toString().toLongLong(&ok);
        // toLongLong() clears ok for text that is no number or does not fit 64 bits, so such a
        // value is rejected instead of being read as 0.
        return ok ? std::optional<SpUtil::Value>(i) : std::nullopt;
    }
    if (kind == QLatin1String("bool") && v.isBool()) {
        return SpUtil::Value(v.toBool());
    }
    // The "real" key decides the kind, not the look of the number: 3.0 may stand in the file as 3
    // and still comes back as a double.
    if (kind == QLatin1String("real") && v.isDouble()) {
        return SpUtil::Value(v.toDouble());
    }
    return std::nullopt;
}

// Reads the store file. nullopt means the file exists but is not a valid store.
std::optional<QHash<QString, SpUtil::Value>> readStore(const QString &path, QString *error)
{
    QHash<QString, SpUtil::Value> values;
    QFile file(path);
    // A missing file is the normal first start: an empty store, not an error.
    if (!file.exists()) {
        return values;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonValue entries = doc.object().value(QStringLiteral("values"));
    if (!entries.isObject()) {
        *error = QStringLiteral("no values object");
        return std::nullopt;
    }
    const QJsonObject obj = entries.toObject();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const auto value = it.value().isObject() ? decodeStored(it.value().toObject()) : std::nullopt;
        // One bad entry rejects the whole store. Skipping it instead would let the next write
        // replace the file without it.
        if (!value) {
            *error = QStringLiteral("bad value under key ") + it.key();
            return std::nullopt;
        }
        values.insert(it.key(), *value);
    }
    return values;
}

// Writes to QSaveFile's temporary file and renames it over the target in commit(). Each failure
// before the rename returns false and leaves the previous file in place.
bool writeStore(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        LogUtil::e(QStringLiteral("设置保存失败: ") + file.errorString());
        return false;
    }
    // The order matters: flush() hands Qt's buffer to the system, and only then can fsync() push
    // those bytes to disk. Both come before the rename, so the final name does not point at data
    // still waiting to be written.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        LogUtil::e(QStringLiteral("设置保存失败: ") + file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        LogUtil::e(QStringLiteral("设置保存失败: ") + file.errorString());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    // Trouble with the directory does not change the result, because the new file is already in
    // place by now.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
} // namespace

struct SpUtil::Private
{
    QString path;
    // Used without the mutex by the thread that calls SpUtil; the write job sees only the
    // serialized bytes.
    QHash<QString, Value> values;

    // Writes go to one background thread in order. Each write job writes the newest snapshot
    // not yet written; a job that finds nothing newer reports the result of the write that
    // already covered its change.
    QThreadPool writer;
    QMutex mutex;
    // A later persist() overwrites a snapshot no job has taken yet, so quick successive changes
    // can share one disk write.
    std::optional<QByteArray> pending;
    bool lastWriteOk = true;

    QByteArray serialize() const
    {
        QJsonObject entries;
        for (auto it = values.begin(); it != values.end(); ++it) {
            entries.insert(it.key(), encodeStored(it.value()));
        }
        QJsonObject root;
        root.insert(QStringLiteral("version"), kFormatVersion);
        root.insert(QStringLiteral("values"), entries);
        return QJsonDocument(root).toJson(QJsonDocument::Indented);
    }

    // Queues one job per change. If three changes arrive before the first job runs, that job
    // writes the third snapshot, which contains all three; the other two jobs find pending empty
    // and return lastWriteOk from that write.
    QFuture<bool> persist()
    {
        {
            QMutexLocker lock(&mutex);
            pending = serialize();
        }
        return QtConcurrent::run(&writer, [this] {
            QMutexLocker lock(&mutex);
            if (!pending) {
                return lastWriteOk;
            }
            const QByteArray bytes = std::move(*pending);
            pending.reset();
            // The slow disk work runs unlocked, so persist() on the calling thread need not wait
            // for it to store a newer snapshot.
            lock.unlock();
            const bool ok = writeStore(path, bytes);
            lock.relock();
            lastWriteOk = ok;
            return ok;
        });
    }
};

SpUtil::SpUtil(QString filePath)
    : d(std::make_unique<Private>())
{
    d->path = std::move(filePath);
    // A single thread keeps the jobs in order, which lastWriteOk relies on, and prevents two
    // writes to the file at once.
    d->writer.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive between writes.
    d->writer.setExpiryTimeout(-1);
}

SpUtil::~SpUtil()
{
    // Queued jobs use the Private object. Its members are destroyed in reverse order, the mutex
    // and pending before the pool, so the jobs must be finished before that starts.
    d->writer.waitForDone();
}

QString SpUtil::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/settings.json");
}

QCoro::Task<SpUtil *> SpUtil::init()
{
    return initAt(defaultFilePath());
}

QCoro::Task<SpUtil *> SpUtil::initAt(QString filePath)
{
    // Loading is synchronous and all callers are on the UI event loop, so two first callers
    // cannot interleave: the second finds the instance published by the first.
    if (g_instance) {
        co_return g_instance.get();
    }
    // The constructor is private, so std::make_unique could not call it.
    auto store = std::unique_ptr<SpUtil>(new SpUtil(filePath));
    QString error;
    if (auto values = readStore(filePath, &error)) {
        store->d->values = std::move(*values);
    } else {
        // The millisecond time in the name keeps files set aside at different times apart.
        const QString aside
            = filePath + QStringLiteral(".corrupt-") + QString::number(Clock::instance().nowMs());
        const bool moved = QFile::rename(filePath, aside);
        LogUtil::w(QStringLiteral("设置文件无法读取 (") + error + QStringLiteral("), ")
            + (moved ? QStringLiteral("moved aside to ") + aside : QStringLiteral("could not move it aside"))
            + QStringLiteral("; starting with empty settings"));
        if (!moved) {
            // Keep the unreadable file untouched: writes go to a fresh file beside it instead of
            // destroying what might still be recovered by hand.
            store->d->path = aside;
        }
    }
    // Published only after loading, so instance() does not hand out a half-filled store.
    g_instance = std::move(store);
    co_return g_instance.get();
}

SpUtil *SpUtil::instance()
{
    return g_instance.get();
}

// The pointer leads into the hash and is good only until the next insert or removal; getData()
// copies the value at once.
const SpUtil::Value *SpUtil::findValue(const QString &key) const
{
    const auto it = d->values.constFind(key);
    return it == d->values.cend() ? nullptr : &it.value();
}

// QCoro tasks start running when called, so the hash changes before the first suspension and a
// read right after the call sees the new value. If the write fails, the task yields false but
// memory keeps the value.
QCoro::Task<std::optional<bool>> SpUtil::saveValue(QString key, Value value)
{
    SpUtil *self = instance();
    if (!self) {
        co_return std::nullopt;
    }
    self->d->values.insert(key, std::move(value));
    QFuture<bool> written = self->d->persist();
    co_return co_await written;
}

// Gives saveData() a task to return for types the store does not keep.
QCoro::Task<std::optional<bool>> SpUtil::nothing()
{
    co_return std::nullopt;
}

// The result of the save is dropped here, as in putString() and putBool(), so the caller learns
// nothing of a failed write.
QCoro::Task<void> SpUtil::putInt(QString key, qint64 value)
{
    co_await saveData<qint64>(std::move(key), value);
}

QCoro::Task<void> SpUtil::putString(QString key, QString value)
{
    co_await saveData<QString>(std::move(key), std::move(value));
}

QCoro::Task<void> SpUtil::putBool(QString key, bool value)
{
    co_await saveData<bool>(std::move(key), value);
}

std::optional<bool> SpUtil::contains(const QString &key)
{
    SpUtil *self = instance();
    if (!self) {
        return std::nullopt;
    }
    return self->d->values.contains(key);
}

QCoro::Task<bool> SpUtil::remove(QString key)
{
    SpUtil *self = instance();
    if (!self) {
        co_return false;
    }
    // An absent key is no error: the file is still written and that result returned.
    self->d->values.remove(key);
    QFuture<bool> written = self->d->persist();
    co_return co_await written;
}

void SpUtil::flush()
{
    if (SpUtil *self = instance()) {
        self->d->writer.waitForDone();
    }
}

void SpUtil::resetForTests()
{
    // The destructor waits for queued writes, so nothing is lost when the instance goes.
    g_instance.reset();
}

} // namespace tarnwick
