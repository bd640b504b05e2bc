#pragma once

#include <QApplication>

namespace tarnwick {

// The application object: every event is delivered inside the error reporter's guard, so an
// exception that reaches the event loop is reported (where the user consented to reports) and the
// next event runs. Without a reporter events are delivered as by QApplication.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tarnwick
