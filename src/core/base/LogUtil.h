#pragma once

#include <QDebug>
#include <QString>

#include <functional>
#include <type_traits>

namespace tarnwick {

// The one logging facility. Lines reach the console only in development builds
// (TARNWICK_DEVELOPMENT=1, every build type but Release); nothing is ever written to a file or
// sent anywhere.
class LogUtil
{
public:
    enum class Level { Debug, Info, Warning, Error };
    using Sink = std::function<void(Level, const QString &)>;

    template <typename T> static void d(const T &message) { write(Level::Debug, message); }
    template <typename T> static void i(const T &message) { write(Level::Info, message); }
    template <typename T> static void w(const T &message) { write(Level::Warning, message); }
    template <typename T> static void e(const T &message) { write(Level::Error, message); }

    static bool enabled();
    // Tests switch the development filter to check release behaviour.
    static void setEnabled(bool enabled);
    // Replaces the console printer; an empty sink restores it. Tests use this to read lines.
    static void setSink(Sink sink);

    template <typename T> static QString toText(const T &message)
    {
        if constexpr (std::is_convertible_v<const T &, QString>) {
            return QString(message);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return QString::number(message);
        } else {
            QString text;
            QDebug(&text).noquote().nospace() << message;
            return text;
        }
    }

private:
    template <typename T> static void write(Level level, const T &message)
    {
        if (!enabled()) {
            return;
        }
        emitLine(level, toText(message));
    }
    static void emitLine(Level level, const QString &text);
};

// Timing lines of the database queries, marked so that they can be picked out of the log.
class PerfLogUtil
{
public:
    static void d(const QString &message) { LogUtil::d(QStringLiteral("[PERF] ") + message); }
};

} // namespace tarnwick
