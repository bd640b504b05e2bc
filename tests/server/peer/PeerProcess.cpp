/*
 * Runs a second device as a child process and talks to it in lines of JSON, one command and one
 * answer each. Output reaches the buffers through signals, so every wait for an answer turns the
 * caller's event loop. start must succeed before commands are sent; call numbers each command, and
 * nextAnswer uses that number to pair it with its answer. waitFor polls by repeating call.
 */
#include "PeerProcess.h"

#include "common/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace tarnwick::test {

PeerProcess::~PeerProcess()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    // End of input is the device's signal to exit, so the kill is left for one that is stuck or
    // frozen for over five seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PeerProcess::start(const QString &base, qint64 userId, const QString &token, const QString &deviceId)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
        [this] { m_out.append(m_process.readAllStandardOutput()); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
        m_log.append(m_process.readAllStandardError());
        // What matters for a failure is the end.
        if (m_log.size() > 64 * 1024) {
            // Cutting to half the limit leaves room to grow, so the log is not trimmed again on
            // each read.
            m_log.remove(0, m_log.size() - 32 * 1024);
        }
    });
    // Offscreen even beside a real-window test: a second window on its display would take the
    // focus from the window under test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral(TARNWICK_SYNC_WINDOW_PEER),
        { QStringLiteral("--server"), base, QStringLiteral("--user"), QString::number(userId),
            QStringLiteral("--token"), token, QStringLiteral("--device"), deviceId });
    if (!m_process.waitForStarted(10000)) {
        return false;
    }
    // The start-up answers once the window's start has run.
    return nextAnswer(60000).value(QStringLiteral("started")).toBool();
}

// Takes lines off m_out until one fits, all within one deadline. If command 4 timed out and 5 is
// waiting, a late answer 4 is dropped and the wait goes on with the time left. Numbers start at 1,
// so a line without "seq" reads as -1 and fits no numbered command.
QJsonObject PeerProcess::nextAnswer(int timeoutMs, qint64 seq)
{
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        processEventsUntil([this] { return m_out.contains('\n') || m_process.state() == QProcess::NotRunning; },
            int(std::max<qint64>(deadline.remainingTime(), 0)));
        const qsizetype end = m_out.indexOf('\n');
        // No full line means the time ran out or the process ended; lines left by an ended process
        // are still served first.
        if (end < 0) {
            return {};
        }
        QJsonObject answer = QJsonDocument::fromJson(m_out.left(end)).object();
        m_out.remove(0, end + 1);
        // The answer of a command that timed out earlier arrives late: it is not this one's.
        if (seq < 0 || answer.take(QStringLiteral("seq")).toInteger(-1) == seq) {
            return answer;
        }
    }
}

QJsonObject PeerProcess::call(const QJsonObject &command, int timeoutMs)
{
    QJsonObject numbered = command;
    const qint64 seq = ++m_lastSeq;
    numbered.insert(QStringLiteral("seq"), seq);
    // The device splits its input at newlines, and compact JSON holds none inside.
    m_process.write(QJsonDocument(numbered).toJson(QJsonDocument::Compact) + '\n');
    return nextAnswer(timeoutMs, seq);
}

QJsonObject PeerProcess::waitFor(
    const QJsonObject &command, const std::function<bool(const QJsonObject &)> &accept, int timeoutMs)
{
    QElapsedTimer since;
    since.start();
    QJsonObject answer;
    while (true) {
        // Each call has its own default timeout, so a silent device can hold this loop beyond
        // timeoutMs; accept must also cope with an empty answer.
        answer = call(command);
        if (accept(answer) || since.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning) {
            return answer;
        }
        // Between two questions the device's event loop runs on; this one only lets time pass.
        processEventsUntil([] { return false; }, 100);
    }
}

QString PeerProcess::logTail() const
{
    QString tail = QString::fromUtf8(m_log.right(6000));
    if (m_process.state() == QProcess::NotRunning) {
        tail += QStringLiteral("\n[the device ended: %1, status %2]")
                    .arg(m_process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                       : QStringLiteral("exited"))
                    .arg(m_process.exitCode());
    }
    return tail;
}

bool holdsText(const QJsonValue &array, const QString &text)
{
    for (const QJsonValue &v : array.toArray()) {
        if (v.toString() == text) {
            return true;
        }
    }
    return false;
}

} // namespace tarnwick::test
