#pragma once

#include "core/sync/SyncJson.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnwick {

// A request for a download run.
struct SyncPullRequest
{
    // Start every record type from revision 0 (after a membership change).
    bool force = false;
    // Set the shared-category membership cursor back once before downloading.
    bool resetCategoryMemberCursorOnce = false;
    bool operator==(const SyncPullRequest &) const = default;
};

class TaskQueueUtils;
struct TodoTag;

// Where a download run starts the shared-category membership cursor.
struct CategoryMemberCursorDecision
{
    qint64 cursor = 0;
    // Store the current membership scope version.
    bool writeScopeVersion = false;
    bool operator==(const CategoryMemberCursorDecision &) const = default;
};

// The scheduler of all sync work, and the sync engine's shared operations. Requests come from
// many places at any rate; each kind (upload, plain download, forced download) is debounced by
// 1000 ms on its own timer, and the runs go through one serial queue, so no two runs overlap.
//
// An upload asked for while the queue runs a job is remembered and queued when that job ends,
// whatever kind of run it was; one asked for while offline is kept too and queued at the end of
// the next run or with the next request that finds the network, so an edit made offline or
// during a run is never left waiting for a later resume or live message.
//
// Failed work comes back by itself: when the server answers again after it was found
// unreachable, what waits for upload is sent and a failed download is asked for again; a failed
// download is also asked for again after a growing back-off, the one refused uploads wait.
class SyncV2All
{
public:
    static constexpr int kDebounceMs = 1000;

    // How long a retry waits after `failures` failures in a row: 60 s, doubling with each
    // further failure, at most an hour.
    static qint64 retryBackOffMs(int failures);

    // Asks for one upload run; nothing while signed out. Returns at once.
    static void startPushTask();
    // Asks for one upload run on the user's behalf (the sync button): that run also sends the
    // refused changes the user chose to retry, which automatic runs leave for a growing while.
    static void startUserPushTask();
    // Whether the next upload run is one the user asked for; reading clears it (the run does).
    static bool takeUserAskedPush();

    using PullRequest = SyncPullRequest;
    // Asks for one download run; nothing while signed out or offline, except that a member
    // cursor reset is remembered even offline. Completes once the request is debounced or
    // dropped, long before the run.
    static QCoro::Task<void> startPullTask(PullRequest request = {});

    // Whether a run may start now ("push" or "pull" names it in the log).
    static QCoro::Task<bool> _isNetworkAvailableForSync(QString label);

    // Queues one upload run at once, without the debounce, behind the jobs already waiting (the
    // upload sign-out tries first); `done` is told when it ended. Nothing while signed out.
    static void queuePushNow(std::function<void()> done);

    // The one serial queue of sync jobs.
    static TaskQueueUtils &syncQueue();
    // An upload was asked for while a job ran (or while offline) and waits to be queued.
    static bool pushRequestedWhileBusy();
    // Whether the next download run shall restart the member cursor once; reading clears it.
    static bool takePendingMemberCursorReset();

    // The download run, installed by the download side; until then a queued download does
    // nothing (the queue, the debounces and the flags still work). An empty function uninstalls.
    using PullJob = std::function<QCoro::Task<void>(bool force)>;
    static void setPullJob(PullJob job);
    // Replaces the upload run (push) that queued uploads run; an empty function restores push.
    using PushJob = std::function<QCoro::Task<void>()>;
    static void setPushJob(PushJob job);

    // Told of every request as it is made, before any check: who asked for sync work.
    static void setPushRequestObserver(std::function<void()> observer);
    static void setPullRequestObserver(std::function<void(PullRequest)> observer);

    // How a download run ended, told by the run itself: a failed one is asked for again (forced
    // again when it was forced) once the server answers again or its back-off has passed; one
    // that reached the end settles that, unless it was plain and a forced one still waits.
    static void noteDownloadEnded(PullRequest ran, bool failed);

    // Forgets waiting requests, flags, jobs and observers (tests).
    static void resetSchedulerForTests();

    // One upload run: sends the signed-in user's pending mutations, type by type, and takes
    // their results. Runs as a job of the serial sync queue; never started directly.
    static QCoro::Task<void> push();

    // The record id a mutation id carries for `entityType`, or an empty text: the id of a
    // mutation ("device:user:type:id:ms:random"), of a resolution that keeps the local version
    // ("device:resolve:user:type:id:ms:random[:seq]") or of the older forms with an action word.
    static QString _inferEntityIdFromMutationId(const QString &entityType, const QString &mutationId);

    // The payload of a task-tag link mutation: its eight keys, "isServerLead" 0.
    static QJsonObject buildTodoTagMutationPayload(const TodoTag &link);
    // A whole number read tolerantly from server data (see SyncJson::asInt).
    static qint64 _asInt(const QJsonValue &value) { return SyncJson::asInt(value); }

    // --- the download (SyncV2Pull.cpp) ---
    // One download run: asks the server for the rows changed since the stored cursors, pass by
    // pass, applies them and stores the cursors after each complete pass; `force` starts every
    // type from revision 0. Ends with the conflict step. Runs as a job of the serial sync queue.
    static QCoro::Task<void> pull(bool force = false);
    // Makes queued downloads run `pull` and installs the local clean-up after leaving a shared
    // category (the application calls it once at start).
    static void installDownload();

    static constexpr qint64 kCategoryMemberScopeVersion = 2;
    static const QString &categoryMemberCursorKey();
    static CategoryMemberCursorDecision decideCategoryMemberCursor(
        bool force, bool resetOnce, qint64 storedCursor, qint64 storedScopeVersion);

    // Readers of one type's chunk of a pull reply (any value; a chunk that is no object reads
    // as empty).
    static bool _readHasMore(const QJsonValue &chunk);
    static qint64 _readNextRev(const QJsonValue &chunk, qint64 fallback);
    static qint64 _readHighWatermarkRev(const QJsonValue &chunk);
    static int _readRowCount(const QJsonValue &chunk);
    // Diagnostics of one reply, logged and nothing else: what the task chunk holds (rows deleted,
    // archived, deprecated, by kind, and their content's length), and one chunk's cursors, range
    // of revisions and rows by sync state, with a warning when a chunk other than the tasks' brings
    // deletions that a run without "include_deleted" did not ask for.
    static void _logTodoChunkStats(const QJsonValue &chunk);
    static void _logChunkMetaAndSyncStateStats(const QJsonValue &chunk, const QString &type, bool includeDeleted);
    // The types the next pass asks for, in the order the server is to fill the reply.
    static QStringList _buildNextPriority(
        const QStringList &basePriority, const QJsonObject &chunks, bool isInitial);

    // Stores the membership rows of one reply; when the signed-in user's own active membership
    // of a shared category ends, removes that category from this device.
    static QCoro::Task<void> _applyCategoryMembers(QJsonObject chunk, qint64 userId);
    // A membership flag: booleans, "true"/"false" and numbers; anything else 0.
    static qint64 _as01(const QJsonValue &value);
    // Moves the task list off a category that was just removed.
    static void ensureNotViewingDeletedSharedCategory(const QStringList &deletedCategoryIds);
};

} // namespace tarnwick
