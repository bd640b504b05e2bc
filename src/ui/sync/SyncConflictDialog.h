#pragma once

#include "core/conflicts/SyncConflictFieldDiff.h"
#include "core/conflicts/SyncConflictResolveAction.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace tarnwick {

class ModalLayer;

// The sync conflict dialog: one record in conflict, field by field, this device's version beside
// the server's, and the choice 稍后 / 保留云端 / 保留本机. It cannot be dismissed by Escape or a
// click outside; it is a layer on the window's modal host, so the caller waits for the answer
// through a callback while the window stays responsive.
//
// What only this device has is drawn in one colour and what only the server has in the other,
// the same two colours every difference view uses; the line view's "+" lines are this device's.
class SyncConflictDialog : public QObject
{
    Q_OBJECT
public:
    using OnChosen = std::function<void(std::optional<SyncConflictResolveAction>)>;

    // Shows the dialog over `context`'s window; `onChosen` gets the choice once it has closed
    // (none when it went away with its window). nullptr when there is no window.
    static ModalLayer *show(QWidget *context, const QList<SyncConflictFieldDiff> &diffs,
        const QString &entityType, const QJsonObject &local, const QJsonObject &server, OnChosen onChosen);

    // The same, awaited: none when nothing could be shown or the dialog went without a choice.
    static QCoro::Task<std::optional<SyncConflictResolveAction>> showSyncConflictDialog(QWidget *context,
        QList<SyncConflictFieldDiff> diffs, QString entityType, QJsonObject local, QJsonObject server);

    // Makes the dialog the conflict step's prompter, on the root navigator's window (or
    // `window` when given) while it is shown, and installs the step at the end of every sync run.
    static void install(QWidget *window = nullptr);

Q_SIGNALS:
    void chosen(std::optional<tarnwick::SyncConflictResolveAction> action);
};

} // namespace tarnwick
