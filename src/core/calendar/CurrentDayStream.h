#pragma once

#include "core/base/ClockTimer.h"
#include "core/base/ProviderContainer.h"

#include <QDate>
#include <QObject>

namespace tarnwick {

// Tells watchers when the local date changes: `current()` is today from the first read on, and
// `dayChanged` carries each new date, at local midnight or as soon as a clock jump (sleep, a
// manual time change) is noticed. Never the same date twice in a row.
class CurrentDayStream : public QObject
{
    Q_OBJECT
public:
    CurrentDayStream();
    ~CurrentDayStream() override;

    QDate current() const { return m_last; }

Q_SIGNALS:
    void dayChanged(const QDate &today);

private:
    void tick();

    QDate m_last;
    ClockTimer m_midnight;
};

// Created on first read and kept as long as the provider container.
inline const Provider<CurrentDayStream> currentDayStreamProvider { [](ProviderContainer &) {
    return std::make_unique<CurrentDayStream>();
} };

} // namespace tarnwick
