#pragma once

#include "core/sync/SyncJson.h"

#include <QCoro/QCoroTask>
#include <QString>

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

// The scheduler of all sync work. The services here only ask for upload and download runs; the
// sync side installs what those requests do.
class SyncV2All
{
public:
    // Asks for one upload run (debounced and queued behind running sync work by the upload
    // side); nothing while signed out or offline.
    static void startPushTask();

    // Installs what startPushTask does; an empty function restores doing nothing.
    static void setPushTaskHandler(std::function<void()> handler);

    using PullRequest = SyncPullRequest;
    using PullHandler = std::function<QCoro::Task<void>(PullRequest)>;

    // Asks for one download run; completes once the request is accepted (the run itself is
    // debounced and queued by the download side). Until a handler is installed the request is
    // kept, merged with later ones, for the download side to take when it starts.
    static QCoro::Task<void> startPullTask(PullRequest request = {});
    // Installs what startPullTask does; an empty function restores keeping the requests.
    static void setPullTaskHandler(PullHandler handler);
    // The requests kept while no handler was installed (merged into one), and forgets them.
    static std::optional<PullRequest> takePendingPullRequest();

    // One upload run: sends the signed-in user's pending mutations, type by type, and takes
    // their results. Runs as a job of the serial sync queue; never started directly.
    static QCoro::Task<void> push();

    // The record id a mutation id carries for `entityType`, or an empty text: the id of a
    // mutation ("device:user:type:id:ms:random"), of a resolution that keeps the local version
    // ("device:resolve:user:type:id:ms:random[:seq]") or of the older forms with an action word.
    static QString _inferEntityIdFromMutationId(const QString &entityType, const QString &mutationId);
    // A whole number read tolerantly from server data (see SyncJson::asInt).
    static qint64 _asInt(const QJsonValue &value) { return SyncJson::asInt(value); }
};

} // namespace tarnwick
