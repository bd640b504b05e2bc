/*
 * Catches errors on their way to ending the process or the event loop's delivery, and passes each
 * to the handler of the one installed reporter. The terminate and message hooks are plain
 * functions, so they find the reporter through an atomic global and afterwards call the hook that
 * was there before. Errors caught while delivering an event come in through reportCaught(). All
 * paths meet in report(), which drops repeats under a mutex and calls the handler outside it.
 */
#include "core/shell/ErrorReporter.h"

#include "core/base/Clock.h"

#include <QMetaEnum>
#include <QtGlobal>

#include <atomic>

namespace tarnwick {

namespace {

std::atomic<ErrorReporter *> g_reporter { nullptr };
std::terminate_handler g_previousTerminate = nullptr;
QtMessageHandler g_previousMessages = nullptr;
// Set while a dying path reports, so that a failure inside the report cannot report again.
std::atomic<bool> g_ending { false };

// Only the first dying path reports; a second one, or a failure within the report, finds g_ending
// set and goes straight to the previous handler. A terminate handler must not return, so abort()
// follows in case that one does.
[[noreturn]] void onTerminate()
{
    ErrorReporter *reporter = g_reporter.load();
    if (reporter && !g_ending.exchange(true)) {
        // Nothing has been unwound yet: the stack is the one the exception was thrown on.
        reporter->report(
            ErrorReport::of(ErrorReport::describe(std::current_exception()), ErrorReport::currentStackTrace()), true);
    }
    if (g_previousTerminate) {
        g_previousTerminate();
    }
    std::abort();
}

// Every message goes on to the previous handler, fatal or not; only fatal ones are reported, and
// before that handler runs, because it may not come back.
void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    ErrorReporter *reporter = g_reporter.load();
    if (type == QtFatalMsg && reporter && !g_ending.exchange(true)) {
        reporter->report(ErrorReport::of(QStringLiteral("qFatal: ") + message, ErrorReport::currentStackTrace()), true);
    }
    if (g_previousMessages) {
        g_previousMessages(type, context, message);
    }
}

} // namespace

ErrorReporter::ErrorReporter(ErrorReportOptions options, std::unique_ptr<ErrorReportHandler> handler, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_handler(std::move(handler))
{
}

ErrorReporter::~ErrorReporter()
{
    // A reporter that has since been replaced must not take down its successor's hooks.
    if (g_reporter.load() == this) {
        install(nullptr);
    }
}

void ErrorReporter::install(ErrorReporter *reporter)
{
    ErrorReporter *before = g_reporter.exchange(reporter);
    // The hooks are set only when going from no reporter to one. Setting them again on a
    // replacement would store onTerminate as its own previous handler, and it would call itself
    // without end.
    if (reporter && !before) {
        g_previousTerminate = std::set_terminate(&onTerminate);
        g_previousMessages = qInstallMessageHandler(&onMessage);
    } else if (!reporter && before) {
        std::set_terminate(g_previousTerminate);
        qInstallMessageHandler(g_previousMessages);
        g_previousTerminate = nullptr;
        g_previousMessages = nullptr;
    }
}

ErrorReporter *ErrorReporter::installed()
{
    return g_reporter.load();
}

bool ErrorReporter::report(const ErrorReport &report, bool ending)
{
    bool repeat = false;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = Clock::instance().nowMs();
        // Expired entries go first, so contains() alone decides and the table does not keep old
        // keys. With 3000 ms, a report passed on at 10000 is a repeat at 12999 and passes again at
        // 13000. A dropped repeat does not renew the time, so a lasting error still comes through
        // at intervals.
        m_lastPassedMs.removeIf([&](const auto &entry) { return now - entry.value() >= m_options.sameReportWithinMs; });
        repeat = m_lastPassedMs.contains(report.sameKey());
        if (!repeat) {
            m_lastPassedMs.insert(report.sameKey(), now);
        }
    }
    // From here on the mutex is released: it is not recursive, so a slot or handler that reports
    // in turn would otherwise lock up.
    if (repeat) {
        Q_EMIT droppedRepeat(report.error);
        return false;
    }
    m_handler->handle(report, ending);
    return true;
}

void ErrorReporter::reportCaught(const std::exception_ptr &error, QObject *receiver, QEvent *event)
{
    ErrorReporter *reporter = installed();
    if (!reporter) {
        return;
    }
    // The stack the error was thrown on is unwound by now and the guard's own is the event
    // loop's: where it happened is told by the event and its receiver instead.
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    // valueToKey() gives null for a type without a name in the enum, such as a custom event; its
    // number is written instead.
    const char *type = event ? types.valueToKey(event->type()) : nullptr;
    QString where = QStringLiteral("delivering ")
        + (type ? QString::fromLatin1(type) : event ? QString::number(event->type()) : QStringLiteral("an event"));
    if (receiver) {
        where += QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty()) {
            where += QStringLiteral(" \"") + receiver->objectName() + QLatin1Char('"');
        }
    }
    // The text takes the place of the stack trace and so becomes part of sameKey(): the same
    // exception from receivers of two classes counts as two reports.
    reporter->report(ErrorReport::of(ErrorReport::describe(error), where));
}

} // namespace tarnwick
