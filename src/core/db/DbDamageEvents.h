#pragma once

#include <QObject>

namespace tarnwick {

// Tells the services that work in the background (sync, the live connection, the server probe)
// that the open database file was found damaged while the application runs (DBHelper), so that
// they stop with the rest instead of failing on every step.
class DbDamageEvents : public QObject
{
    Q_OBJECT
public:
    static DbDamageEvents &instance();

Q_SIGNALS:
    // Emitted once on the UI thread, after the damage listener has run.
    void damaged();

private:
    DbDamageEvents() = default;
};

} // namespace tarnwick
