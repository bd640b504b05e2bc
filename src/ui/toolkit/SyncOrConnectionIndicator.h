#pragma once

#include "core/net/ServerConnectionState.h"

#include <QWidget>

namespace tarnwick {

// A coloured dot for the server connection (green connected, amber changes waiting, red
// unreachable, grey signed out or unknown), or a spinner while syncing. A click explains it.
class SyncOrConnectionIndicator : public QWidget
{
    Q_OBJECT
public:
    SyncOrConnectionIndicator(int spinnerSize, int dotSize, QWidget *parent = nullptr);
    void setState(bool showSpinner, ServerConnectionStatus status, bool hasUnsyncedChanges);
    QColor dotColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_spinnerSize;
    int m_dotSize;
    bool m_spinner = false;
    ServerConnectionStatus m_status = ServerConnectionStatus::unknown;
    bool m_unsynced = false;
    int m_angle = 0;
};

} // namespace tarnwick
