/*
 * Routes each event through ErrorReporter::guardedDelivery, handing it the plain QApplication
 * delivery as a callback and returning its result.
 */
#include "GuardedApplication.h"

#include "core/shell/ErrorReporter.h"

namespace tarnwick {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return ErrorReporter::guardedDelivery(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

} // namespace tarnwick
