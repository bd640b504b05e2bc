#pragma once

#include "core/shell/ErrorReportHandler.h"

namespace tarnwick {

// The development builds' handler: prints the error, the device and application parameters and
// the stack trace to the log; nothing leaves the machine.
class ConsoleErrorReportHandler : public ErrorReportHandler
{
public:
    void handle(const ErrorReport &report, bool ending) override;
};

} // namespace tarnwick
