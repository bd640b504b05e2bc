#pragma once

#include "core/db/ChangeHub.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tarnwick {

// The machinery of a live query (the watch… operations): it subscribes to the change streams
// of the tables it reads before its first run, so no write committed after that run started
// can go unseen; it runs once when listened to and once more for every change event, one run
// at a time and never merging events. A failed run reports the error and keeps listening: the
// next change event runs the query again. Destroying the object ends the subscription; a run
// still under way then finishes without reporting.
class LiveQueryBase : public QObject
{
    Q_OBJECT
public:
    ~LiveQueryBase() override;

    const QList<ChangeHub::Table> &tables() const { return m_tables; }
    bool isListening() const { return m_listening; }

    // Runs the query once more for every emission of `signal` by `sender` while listening, as
    // for a change event (a list whose conditions depend on the date runs again at midnight).
    template <typename Sender, typename Signal> void alsoRunOn(const Sender *sender, Signal signal)
    {
        m_connections.append(QObject::connect(
            sender, signal, this, [this] { onChange(); }, Qt::QueuedConnection));
    }

Q_SIGNALS:
    // A run finished with a new result.
    void updated();
    // A run failed; the query keeps listening.
    void errorOccurred(const QString &message);

protected:
    explicit LiveQueryBase(QList<ChangeHub::Table> tables);

    // Subscribes and starts the first run. Later calls do nothing.
    void startListening();
    // Runs the query once and reports its outcome through updated() or errorOccurred().
    virtual QCoro::Task<void> runOnce() = 0;

private:
    void onChange();
    QCoro::Task<void> drain();

    QList<ChangeHub::Table> m_tables;
    QList<QMetaObject::Connection> m_connections;
    int m_pendingRuns = 0;
    bool m_running = false;
    bool m_listening = false;
};

} // namespace tarnwick
