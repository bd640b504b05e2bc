#pragma once

#include "core/model/Todo.h"

#include <QJsonObject>
#include <QString>

namespace tarnwick {
class MainWindow;
}

namespace tarnwick::test {

// The local test server the ctest fixture started ("http://127.0.0.1:PORT"), empty if none.
QString windowServerBase();
// Calls a control endpoint of the test server (as a phone or another device would) and yields
// its JSON reply; the window's event loop keeps running while it waits.
QJsonObject windowServerCall(const QString &path, const QJsonObject &args);
// The server's record of the user's task `todoIndexId` (its sync peer's view); empty if none.
QJsonObject serverTodo(qint64 userId, const QString &todoIndexId);
// A user id of the server that no other test takes.
qint64 freshServerUserId();
// The test server offers an update and a notice at every start; a profile prepared with this has
// seen both before, so no dialog comes over the page in the middle of a journey.
void seenTheServerStartDialogs();
// The window (1200 × 800) past the welcome pages and signed in as a fresh user of the test server
// named `username`, with the token `tokenPrefix`-userId; nullptr when this process already has a
// window of another kind.
MainWindow *signedInWindow(qint64 userId, const QString &tokenPrefix, const QString &username);
// Whether the task list shown in `window` holds a task titled `title`.
bool listShows(MainWindow *window, const QString &title);
// The task `todoIndexId` as this window stores it; an empty task when there is none.
Todo localTodo(const QString &todoIndexId);
// Whether the window's sync mark is green: shown, not spinning, online, and nothing of `userId`
// waiting for upload.
bool syncMarkIsGreen(MainWindow *window, qint64 userId);

class PeerProcess;
// Starts `peer` as another device of `userId` signed in with `token` on the test server; true
// once its workspace shows and its live connection is up.
bool startConnectedPeer(PeerProcess &peer, qint64 userId, const QString &token);

} // namespace tarnwick::test
