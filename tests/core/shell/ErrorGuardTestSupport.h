#pragma once

#include "core/shell/ErrorReporter.h"

#include <QEvent>
#include <QObject>

#include <stdexcept>

namespace tarnwick::test {

// One event whose handler throws, delivered inside the error guard as the application delivers
// every event. Always the same error at the same place, so each call makes the same report.
inline bool deliverThrowingEvent()
{
    QObject receiver;
    receiver.setObjectName(QStringLiteral("saveButton"));
    QEvent click(QEvent::MouseButtonRelease);
    return ErrorReporter::guardedDelivery(&receiver, &click, []() -> bool { throw std::runtime_error("磁盘已满"); });
}

} // namespace tarnwick::test
