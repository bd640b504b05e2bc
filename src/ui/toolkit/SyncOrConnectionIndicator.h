#pragma once

#include "core/net/ServerConnectionState.h"

#include <QWidget>

namespace tarnwick {

// What the indicator shows: the connection state, with "online" turned into "needsSync" while
// local changes wait for upload.
enum class ConnectionDisplay { unknown, online, needsSync, offline };

// A small status mark: a coloured dot for the server connection (green connected, amber
// connected with changes waiting, red unreachable, faint grey signed out or not known yet) with
// a tool tip, or a spinner while a sync runs. A click explains the colours in a dialog; the
// click also reaches the views behind.
class SyncOrConnectionIndicator : public QWidget
{
    Q_OBJECT
public:
    SyncOrConnectionIndicator(int spinnerSize = 24, int dotSize = 9, QWidget *parent = nullptr);
    void setState(bool showSyncing, ServerConnectionStatus status, bool hasUnsyncedChanges);

    static ConnectionDisplay displayStatus(ServerConnectionStatus status, bool hasUnsyncedChanges);
    static QString nameOf(ConnectionDisplay display);
    static QString toolTipOf(ConnectionDisplay display);
    // The dot's colour, from the theme.
    static QColor colorOf(ConnectionDisplay display);
    ConnectionDisplay display() const { return m_display; }
    bool showsSpinner() const { return m_syncing; }
    // The legend dialog "同步指示器说明".
    static void showLegend(QWidget *context);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_spinner;
    QWidget *m_dot;
    bool m_syncing = false;
    ConnectionDisplay m_display = ConnectionDisplay::unknown;
};

} // namespace tarnwick
