#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace tarnwick {

// The one settings store of the process: typed scalar values (text, 64-bit integer, boolean,
// real) under text keys. Reads come from memory; a write changes memory at once and is then
// written to disk by replacing the whole file atomically, so a crash leaves either the old or
// the new file, never half of one.
//
// The file is JSON with the kind of every value kept beside it (integers as decimal text, so
// that 64-bit values survive exactly). A file that cannot be read or parsed at start is moved
// aside (with a warning in the log) and the store starts empty.
class SpUtil
{
public:
    using Value = std::variant<QString, qint64, bool, double>;

    // Opens the store in the per-user configuration folder on the first call; later calls yield
    // the same instance at once.
    static QCoro::Task<SpUtil *> init();
    // Same, with an explicit file (tests, tools). The first successful init wins.
    static QCoro::Task<SpUtil *> initAt(QString filePath);
    // The open store, or nullptr before init.
    static SpUtil *instance();
    // Where init() keeps the file.
    static QString defaultFilePath();

    template <typename T> static T getData(const QString &key, T defaultValue)
    {
        SpUtil *self = instance();
        if (!self) {
            return defaultValue;
        }
        if constexpr (std::is_convertible_v<T, QString> && !std::is_arithmetic_v<T>) {
            const auto *v = self->find<QString>(key);
            return v ? T(*v) : defaultValue;
        } else if constexpr (std::is_same_v<T, bool>) {
            const auto *v = self->find<bool>(key);
            return v ? *v : defaultValue;
        } else if constexpr (std::is_integral_v<T>) {
            const auto *v = self->find<qint64>(key);
            return v ? static_cast<T>(*v) : defaultValue;
        } else if constexpr (std::is_floating_point_v<T>) {
            const auto *v = self->find<double>(key);
            return v ? static_cast<T>(*v) : defaultValue;
        } else {
            return defaultValue;
        }
    }

    // Writes `value` under `key` and yields whether the file was written. Yields nothing (and
    // writes nothing) for a kind the store does not keep, or before init.
    template <typename T> static QCoro::Task<std::optional<bool>> saveData(QString key, T value)
    {
        if constexpr (std::is_convertible_v<T, QString> && !std::is_arithmetic_v<T>) {
            return saveValue(std::move(key), Value(QString(value)));
        } else if constexpr (std::is_same_v<T, bool>) {
            return saveValue(std::move(key), Value(value));
        } else if constexpr (std::is_integral_v<T>) {
            return saveValue(std::move(key), Value(static_cast<qint64>(value)));
        } else if constexpr (std::is_floating_point_v<T>) {
            return saveValue(std::move(key), Value(static_cast<double>(value)));
        } else {
            return nothing();
        }
    }

    static qint64 getInt(const QString &key, qint64 defaultValue)
    {
        return getData<qint64>(key, defaultValue);
    }
    static QString getString(const QString &key, const QString &defaultValue)
    {
        return getData<QString>(key, defaultValue);
    }
    static bool getBool(const QString &key, bool defaultValue) { return getData<bool>(key, defaultValue); }

    static QCoro::Task<void> putInt(QString key, qint64 value);
    static QCoro::Task<void> putString(QString key, QString value);
    static QCoro::Task<void> putBool(QString key, bool value);

    // Whether the key holds a value; nothing before init.
    static std::optional<bool> contains(const QString &key);
    // Removes the key; yields false before init.
    static QCoro::Task<bool> remove(QString key);

    // Blocks until every write started so far is on disk. Called when the application quits.
    static void flush();
    // Closes the store (after flushing) so that a test can open another file.
    static void resetForTests();

    ~SpUtil();

private:
    struct Private;
    explicit SpUtil(QString filePath);

    template <typename T> const T *find(const QString &key) const
    {
        const Value *v = findValue(key);
        return v ? std::get_if<T>(v) : nullptr;
    }
    const Value *findValue(const QString &key) const;
    static QCoro::Task<std::optional<bool>> saveValue(QString key, Value value);
    static QCoro::Task<std::optional<bool>> nothing();

    std::unique_ptr<Private> d;
};

} // namespace tarnwick
