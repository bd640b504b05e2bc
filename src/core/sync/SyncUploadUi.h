#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// A question the upload asks the user in a small modal dialog.
struct SyncDialogRequest
{
    QString title;
    QString content;
    QString subContent;
    // "确定" / "取消" when empty.
    QString okText;
    QString cancelText;
    bool operator==(const SyncDialogRequest &) const = default;
};

// How the user left a question: by its confirm button, by its cancel button, or by closing it
// otherwise (Escape, a click beside it, its window going away). Only a button is a choice; a
// closed question discards nothing and is asked again later.
enum class SyncDialogAnswer { Confirmed, Cancelled, Closed };

// How the upload reaches the user: the UI installs the asker (a dialog on the window's modal
// host, answered through a callback, never a nested event loop); tests install a recorder.
// Without an asker, or while no window can show a dialog, `ask` yields none and the caller takes
// its default answer.
class SyncUploadUi
{
public:
    // Yields how the question was left, none when no dialog could be shown.
    using Asker = std::function<QCoro::Task<std::optional<SyncDialogAnswer>>(SyncDialogRequest)>;

    static QCoro::Task<std::optional<SyncDialogAnswer>> ask(SyncDialogRequest request);
    // Installs the asker; whether its window can show a question now is told by `canAsk` (none:
    // always).
    static void setAsker(Asker asker, std::function<bool()> canAsk = {});
    // An asker is installed but its window cannot show a question now (hidden in the tray): a
    // refusal that needs the user is left for a later run instead of holding the sync queue.
    static bool isUserAway();

    // Whether an upload run waits for the user now: a question of `ask` or the conflict step is
    // open. Whoever waits for a run (sign-out's upload first) must not wait behind it.
    static bool isWaitingForUser();
    // `observer` is told each time a run starts waiting for the user; the id removes it.
    static int addWaitObserver(std::function<void()> observer);
    static void removeWaitObserver(int id);
};

// The conflict step that ends every upload run which went through all record types. Nothing is
// installed until conflicts are offered to the user; the run then ends without it.
class SyncConflictStep
{
public:
    using Step = std::function<QCoro::Task<void>(qint64 userId)>;

    static QCoro::Task<void> run(qint64 userId);
    static void install(Step step);
};

} // namespace tarnwick
