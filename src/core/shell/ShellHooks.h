#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarnwick {

// A failure reported by the server API: the reply's code and message.
struct ApiFailure
{
    int code = -1;
    QString message;
};

// What the shell calls of services that other areas own. Each is empty until its owner installs
// it at start-up (src/app); an empty hook does nothing, so the shell runs before they exist.
struct ShellHooks
{
    // Task services: recompute the precomputed dates of repeating tasks that run low. Logs and
    // swallows its own failures.
    std::function<QCoro::Task<void>()> checkAndSupplementRepeatTasksOnStartup;
    // Task services: fire the task table's change stream and request a card refresh.
    std::function<void()> refreshTodoStream;
    // Data model: write the five sample tasks. Throws on failure.
    std::function<QCoro::Task<void>()> initSampleData;
    // Task services: reopen the tasks completed in the last seconds.
    std::function<void()> handleUndo;

    // Live connection: (re)create the socket and connect it when signed in.
    std::function<void()> initSocketIO;
    std::function<void()> disconnectSocketIO;
    std::function<void()> disposeSocketIO;
    // Health probe: start the 25 s probe (and probe once right after the current frame).
    std::function<void()> scheduleServerConnectionProbe;
    std::function<void()> stopPeriodicProbe;
    // Stop the probe and put the connection state back to unknown.
    std::function<void()> resetServerConnection;

    // Sync: a download and then an upload, each only for a signed-in user; not awaited.
    // `userAsked`: the sync button, whose upload also sends what the user chose to retry.
    std::function<void(bool userAsked)> doAllWork;
    // Account: GET the account state and store the new user record; yields the failure, if any.
    std::function<QCoro::Task<std::optional<ApiFailure>>()> requestRefreshState;
    // Account: sign out (waits for a running sign-out).
    std::function<QCoro::Task<void>()> logout;

    // Start-up notices; each yields true when the next one may run.
    std::function<QCoro::Task<bool>(QWidget *context)> checkNews;
    std::function<QCoro::Task<bool>(QWidget *context)> checkUpdateContent;
    std::function<QCoro::Task<bool>(QWidget *context, bool userAsked)> checkUpdate;
};

// The process-wide hooks.
ShellHooks &shellHooks();

} // namespace tarnwick
