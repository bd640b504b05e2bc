#pragma once

#include "core/shell/ErrorReport.h"

namespace tarnwick {

// Where the error reporter passes a report.
class ErrorReportHandler
{
public:
    virtual ~ErrorReportHandler() = default;
    // Passes `report` on without asking the user. With `ending` the process ends as soon as this
    // returns, so the handler finishes before it returns (within its time-out); otherwise it may
    // finish later, on the thread that made it.
    virtual void handle(const ErrorReport &report, bool ending) = 0;
};

} // namespace tarnwick
