#include "FastAnimations.h"

#include <QAbstractAnimation>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimerEvent>

namespace tarnwick::shots {

namespace {
// Hands Qt's animations a clock that runs `factor` times faster than real time, advancing them
// about once per frame while any runs.
class FastAnimationDriver : public QAnimationDriver
{
public:
    FastAnimationDriver(double factor, QObject *parent)
        : QAnimationDriver(parent)
        , m_factor(factor)
    {
        m_clock.start();
    }

    qint64 elapsed() const override { return qint64(double(m_clock.elapsed()) * m_factor); }

protected:
    void start() override
    {
        m_frames.start(16, Qt::PreciseTimer, this);
        QAnimationDriver::start();
    }
    void stop() override
    {
        m_frames.stop();
        QAnimationDriver::stop();
    }
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == m_frames.timerId()) {
            advance();
        }
    }

private:
    double m_factor;
    QElapsedTimer m_clock;
    QBasicTimer m_frames;
};
} // namespace

void speedUpAnimations(double factor)
{
    auto *driver = new FastAnimationDriver(factor, QCoreApplication::instance());
    driver->install();
}

} // namespace tarnwick::shots
