#pragma once

#include "core/shell/ErrorReportHandler.h"

#include <QHash>
#include <QMutex>
#include <QEvent>
#include <QObject>

#include <exception>
#include <memory>

namespace tarnwick {

// How uncaught errors are reported. Development and profile builds print them (console), release
// builds post them to the server (http); both give the handler 5 s and drop a report equal to one
// passed on less than 3 s before.
struct ErrorReportOptions
{
    enum class Handler { console, http };
    Handler handler = Handler::console;
    qint64 handlerTimeoutMs = 5000;
    qint64 sameReportWithinMs = 3000;

    static ErrorReportOptions development() { return {}; }
    static ErrorReportOptions release() { return { .handler = Handler::http }; }
    // The set of this build.
    static ErrorReportOptions forThisBuild() { return TARNWICK_DEVELOPMENT ? development() : release(); }
};

// Reports uncaught errors to one handler, silently. What counts as uncaught here:
// - an exception that reaches the event loop: thrown out of an event handler, a slot, a timer or
//   a queued call without being caught on its way. The application delivers every event inside
//   `guardedDelivery`, which reports it and goes on with the next event;
// - an exception that reaches the top of a thread (a worker's run, or the event loop of a thread
//   without the guard): it ends in std::terminate, whose hook reports it before the process ends;
// - a fatal Qt message (qFatal): reported before Qt ends the process.
// An exception thrown inside a coroutine is not uncaught: it belongs to whoever awaits it.
// Nothing is installed without the stored privacy consent, which this desktop build never asks
// for, so by default no report is made anywhere.
class ErrorReporter : public QObject
{
    Q_OBJECT
public:
    ErrorReporter(ErrorReportOptions options, std::unique_ptr<ErrorReportHandler> handler, QObject *parent = nullptr);
    ~ErrorReporter() override;

    // Makes `reporter` the process's reporter (not owned) and hooks std::terminate and the fatal
    // message path; nullptr takes it back and restores what was hooked before.
    static void install(ErrorReporter *reporter);
    // The installed reporter; nullptr without consent.
    static ErrorReporter *installed();

    // Passes `report` to the handler unless the same report was passed on less than
    // `sameReportWithinMs` before (by the application's clock); whether it was passed on. With
    // `ending` the handler finishes before this returns. Safe from any thread.
    bool report(const ErrorReport &report, bool ending = false);
    const ErrorReportOptions &options() const { return m_options; }
    ErrorReportHandler *handler() const { return m_handler.get(); }

    // Runs `deliver`, the delivery of `event` to `receiver`, inside the error guard: with a
    // reporter installed, an exception escaping it is reported and the event counts as not
    // handled; without one it passes on as ever.
    template <typename F> static bool guardedDelivery(QObject *receiver, QEvent *event, F &&deliver)
    {
        if (!installed()) {
            return deliver();
        }
        try {
            return deliver();
        } catch (...) {
            reportCaught(std::current_exception(), receiver, event);
            return false;
        }
    }

Q_SIGNALS:
    // A report was dropped as a repeat (emitted on the thread that reported).
    void droppedRepeat(const QString &error);

private:
    static void reportCaught(const std::exception_ptr &error, QObject *receiver, QEvent *event);

    ErrorReportOptions m_options;
    std::unique_ptr<ErrorReportHandler> m_handler;
    QMutex m_mutex;
    // When each report was last passed on, by its sameKey().
    QHash<QString, qint64> m_lastPassedMs;
};

} // namespace tarnwick
