#pragma once

#include "core/conflicts/SyncConflictFieldDiff.h"
#include "core/conflicts/SyncConflictResolveAction.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// How the conflict step asks the user: the UI installs the conflict dialog (on the window's
// modal host, answered through a callback, never a nested event loop); tests install a script.
struct SyncConflictPrompter
{
    // Whether a window can show the dialog now.
    std::function<bool()> hasContext;
    // Shows the differences of one record and yields the choice, none when the dialog closed
    // without one.
    using Show = std::function<QCoro::Task<std::optional<SyncConflictResolveAction>>(
        QList<SyncConflictFieldDiff> diffs, QString entityType, QJsonObject local, QJsonObject server)>;
    Show show;
};

// Conflicts after sync: at the end of each complete upload or download run, the oldest conflict
// the user has not put off is settled without asking where nothing is left to decide, or else
// offered in the conflict dialog. Keeping the server's version writes it over the local record;
// keeping this device's sends one resolution mutation on the revision the user saw. After a
// settled conflict a forced download follows, at whose end the next one is offered.
//
// Both ways check the record again before they write: an edit made while the dialog was open is
// never overwritten or marked synced, it stays to be uploaded (or asked about again).
//
// "稍后" (or a dialog closed without a choice) puts a conflict off: nothing is written and no
// download follows, and the conflict is offered again at the end of the next run. A keep-local
// that the server did not answer asks for no download (which would bring the same question back
// at once); the conflict stays for a later run.
class SyncConflictResolution
{
public:
    // Installs the step that ends every sync run (SyncConflictStep).
    static void install();
    // Without a prompter, or while it has no window, conflicts are left for a later run.
    static void setPrompter(SyncConflictPrompter prompter);

    static QCoro::Task<void> maybeResolveOneConflictAfterSync(qint64 userId);
    // True from the moment a dialog is about to show until its choice has been applied.
    static bool conflictDialogShowing();

    // The record's map form as stored here, or an empty map (no such record or type).
    static QCoro::Task<QJsonObject> buildLocalSnapshot(QString entityId, QString entityType);

    // Takes the server's version of the record (SyncServerVersion), in one transaction with the
    // settling of `settledMutationId` (the conflict or refusal answered) and of the record's queued
    // change. `local` is the snapshot the user decided on: a record changed since is left as it is.
    // Yields whether the question is settled (the version taken, or the record gone meanwhile).
    static QCoro::Task<bool> resolveConflictByKeepingServer(QString entityId, QString entityType,
        QJsonObject server, qint64 userId, QJsonObject local, QString settledMutationId = {});

    enum class KeepLocalOutcome {
        NotSent, // no device id, signed out meanwhile, or the record went while asking
        Failed, // no answer, an error status or an empty result
        Applied, // the server took this device's version
        ConflictAgain, // the server holds a newer version; the conflict row now keeps it
        Unsettled, // refused without a newer version
        WaitsForParent, // not sent: a parent it names is still to reach the server from here
    };
    static QCoro::Task<KeepLocalOutcome> resolveConflictByKeepingLocal(QString entityId, QString entityType,
        QJsonObject local, QString conflictMutationId, QJsonObject server, qint64 userId);

    // "device:resolve:user:type:id:ms:random:seq".
    static QString buildResolutionMutationId(
        const QString &deviceId, const QString &entityId, const QString &entityType, qint64 userId);
    // The next number of "device_mutation_seq": 1 … 2147483647, then 1 again.
    static qint64 nextDeviceMutationSeq();
    static QJsonObject buildResolutionMutation(const QString &entityId, const QString &entityType,
        const QJsonObject &local, const QString &mutationId, const QJsonObject &server);
    static QString inferActionFromLocalSnapshot(const QJsonObject &local);
    static QJsonObject buildTodoTagResolutionPayloadFromSnapshot(
        const QString &entityId, const QJsonObject &local);
    static bool isEffectivelyAppliedForResolution(qint64 appliedRev, const QString &status);

    // Moves and re-assignments named for the user: categories and parents by their titles here
    // (an id not known here as unknown), the assignee as 我, a user number or 未指派.
    static QCoro::Task<QList<SyncConflictFieldDiff>> describeReferences(
        QString entityType, QList<SyncConflictFieldDiff> diffs, qint64 userId);

    // Forgets the prompter, the dialog flag and the sequence held (tests).
    static void resetForTests();
};

} // namespace tarnwick
