#pragma once

#include "core/base/Clock.h"

namespace tarnwick {

// A QTimer-like object driven by Clock::instance(), for timed behaviour that tests must control
// (ticks, probes, delayed saves).
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~ClockTimer() override { stop(); }

    void setInterval(qint64 ms) { m_interval = ms; }
    qint64 interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_id != 0; }

    // (Re)starts the wait from now.
    void start();
    void start(qint64 ms)
    {
        m_interval = ms;
        start();
    }
    void stop();

Q_SIGNALS:
    void timeout();

private:
    void arm();

    qint64 m_interval = 0;
    bool m_singleShot = false;
    Clock::TimerId m_id = 0;
    QPointer<Clock> m_clock; // a test's clock may go before the timer
};

} // namespace tarnwick
