#pragma once

#include <QJsonObject>
#include <QString>

#include <exception>

namespace tarnwick {

// One uncaught error as it is reported: the error, where it happened and what it ran on. Holds no
// account data beyond what the sending handler adds, and never the sign-in token.
struct ErrorReport
{
    // The error's kind and message ("std::runtime_error: …", "qFatal: …").
    QString error;
    // The call stack where the error was seen, innermost frame first; empty where none is known.
    QString stackTrace;
    // The system: its name, kernel and processor architecture, and the Qt version.
    QJsonObject deviceParameters;
    // The application: its name, version and build number.
    QJsonObject applicationParameters;
    // Kept empty: nothing is added by the application.
    QJsonObject customParameters;

    // The body sent to the server: every field under its own name.
    QJsonObject toJson() const;
    // Two reports of the same error at the same place.
    QString sameKey() const { return error + QLatin1Char('\n') + stackTrace; }

    // A report of `error` with `stackTrace` and this device's and application's parameters.
    static ErrorReport of(QString error, QString stackTrace);
    // The text of an exception: its type and message where it is a std::exception.
    static QString describe(const std::exception_ptr &error);
    // The calling thread's stack, one frame a line (empty where the platform cannot tell).
    static QString currentStackTrace();
};

} // namespace tarnwick
