#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <functional>

namespace tarnwick::test {

// Another device of a user: the application's window in a process of its own (sync_window_peer),
// signed in to the test server, driven by commands. Each command is a JSON object with "cmd":
//   state                       {workspace, connected, pending (uploads waiting), saving (the
//                                detail's edits not yet stored), shown: [list titles], tree: [texts],
//                                labels: [texts of the labels shown anywhere in the window],
//                                tags: {list title: [its tag titles]}}
//   type {title}                types the title into the entry panel and sends it
//   task {id} or {title}        the stored task (by id, or by title among the user's own)
//   retitle {id, to}, delete {id}   through the task operations, as the detail page does
//   addCategory {title}         a root category; {id}
//   addTaskIn {category, title} a task in that category; {id}
//   category {id}               the stored category ({} when there is none)
//   deleteCategory {id}         deletes it with what is below it and its tasks, as its menu does
//   inviteCode {id}, join {code}, quit {id, userId}   through the sharing use case
//   role {id, userId}           makes the member a viewer, through the sharing use case
//   member {id, userId}         the stored membership {state, canWrite} ({} when there is none)
//   section {id}                the side panel's tree holding the category: personal, mine, toMe or ""
//   open {id}                   opens the task in the detail pane, as a row does
//   detail                      the open detail page {id, title, content, syncState} ({} when none
//                               shows)
//   typeContent {text}          types at the end of the open item's description
//   freeze {until}              answers, then stops running (no events, no live connection) until
//                               the file `until` exists
class PeerProcess
{
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;
    // Closes its input (the device ends itself) and waits for it, killing it if it lingers.
    ~PeerProcess();

    // Starts the device on the server at `base` as `userId` with the user's `token`; true once
    // its start-up answered.
    bool start(const QString &base, qint64 userId, const QString &token, const QString &deviceId);
    // Sends one command and yields its answer ({} when none came in time).
    QJsonObject call(const QJsonObject &command, int timeoutMs = 30000);
    // Sends `command` again until `accept` holds for its answer or `timeoutMs` passed; yields
    // the last answer.
    QJsonObject waitFor(const QJsonObject &command, const std::function<bool(const QJsonObject &)> &accept,
        int timeoutMs = 60000);
    // The end of what the device logged, for a failure's message.
    QString logTail() const;

private:
    // The next answer within `timeoutMs`; with `seq`, the answer to the command of that number.
    QJsonObject nextAnswer(int timeoutMs, qint64 seq = -1);

    QProcess m_process;
    qint64 m_lastSeq = 0;
    QByteArray m_out;
    QByteArray m_log;
};

// Whether a JSON array of texts holds `text`.
bool holdsText(const QJsonValue &array, const QString &text);

} // namespace tarnwick::test
