#pragma once

#include "core/model/CategoryEntity.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <random>

namespace tarnwick::syncharness {

// A seeded user at work: creations, edits, moves, assignments and deletions of every record
// type, made through the services the window uses (so each leaves its upload intent as an edit
// there would): categories, tasks, tags (a deleted one brought back by its title), task-tag links,
// key-task marks, week summaries and focus records.
class DeviceScript
{
public:
    DeviceScript(quint64 seed, qint64 userId);

    // One random edit; advances the clock a little before it, as a user would.
    QCoro::Task<void> step();
    // An edit of a task that is likely to be on its way to the server: an assignment (or its
    // withdrawal) or a new title.
    QCoro::Task<void> taskEdit();
    // A new task in `categoryId` (a shared category the user may lose, or the inbox); its id.
    QCoro::Task<QString> taskIn(QString categoryId);
    // A new list at the top level; its id.
    QCoro::Task<QString> list();
    // A new task in `categoryId` with what hangs on a task: a sub-task, a link to a new tag and a
    // key-task mark.
    struct TaskFamily
    {
        QString task;
        QString subTask;
        QString tag;
    };
    QCoro::Task<TaskFamily> taskFamily(QString categoryId);
    // The user's edits of one named record: a new title for a task or a list, a task moved to
    // another list or to the trash, a list deleted with what is in it.
    QCoro::Task<void> retitleTask(QString todoId);
    QCoro::Task<void> moveTask(QString todoId, QString categoryId);
    QCoro::Task<void> renameList(QString categoryId);
    QCoro::Task<void> trashTask(QString todoId);
    QCoro::Task<void> deleteList(QString categoryId);
    // A new title for one of the user's categories.
    QCoro::Task<void> renameCategory();
    // Fills the shared category `rootId` as its owner would: a sub-list holding a task with a
    // sub-task, and a task at the top of the list.
    QCoro::Task<void> sharedTree(QString rootId);
    // A new list with a sub-list holding a new task, and one of the user's tasks moved into the
    // list: made together, so that one upload carries parents and children (and a parent the
    // server refuses leaves children that must not follow it).
    QCoro::Task<void> newTree();
    // Deletes one of the user's live lists, tags or tasks that the server holds although this
    // device keeps no revision of it (a conflict answered without the server's row); nothing when
    // there is none.
    QCoro::Task<void> deleteHeld();
    // One edit, made as a member, of a record of the shared category `rootId` that the server
    // already holds: "retitle" a task, "rename" a sub-list, "delete-subtask" (a sub-task goes
    // while its parent task is retitled) or "delete" a task or a sub-list. Nothing when there is
    // no such record.
    QCoro::Task<void> sharedEdit(QString rootId, QString what);

    // The ids of the records this script made.
    const QSet<QString> &made() const { return m_made; }

    // Whom tasks are assigned to besides nobody: other users of the test server.
    QList<qint64> assignees;

    // Where each edit is described (the device's --verbose log).
    std::function<void(const QString &)> trace;

    std::mt19937_64 &random() { return m_random; }
    int below(int n) { return int(m_random() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    QString newId(const char *prefix);
    // A new category of the user's, at the top level, titled by `title` with the id's number.
    CategoryEntity newCategory(const QString &title);
    void note(const QString &what, const QString &id) const
    {
        if (trace) {
            trace(what + QLatin1Char(' ') + id);
        }
    }
    QCoro::Task<void> category();
    QCoro::Task<void> task();
    QCoro::Task<void> tag();
    QCoro::Task<void> reviveTag();
    QCoro::Task<void> assign();
    QCoro::Task<void> link();
    QCoro::Task<void> keyTask();
    QCoro::Task<void> summary();
    QCoro::Task<void> templateRecord();
    QCoro::Task<void> focus();

    std::mt19937_64 m_random;
    qint64 m_userId;
    int m_counter = 0;
    QSet<QString> m_made;
};

} // namespace tarnwick::syncharness
