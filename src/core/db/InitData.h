#pragma once

#include <QCoroTask>

namespace tarnwick {

// The five sample tasks of a first start, whose titles teach the basic gestures.
class InitData
{
public:
    // Stores them in one batch (and notifies the task stream once) unless the table already
    // holds sample tasks, whatever the settings say; fails with the storage error when the
    // batch cannot be written.
    static QCoro::Task<void> init();
};

} // namespace tarnwick
