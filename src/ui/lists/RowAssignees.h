#pragma once

#include "core/model/Todo.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>

namespace tarnwick {

// Who the assigned tasks of a painted list are assigned to, as the assignee chip names them:
// the member's name from the shared members cache ("@" and the id until the members have
// arrived) and the member's picture. A task's root category is looked up once per category (a
// layout's look-ups go together), the members of a root are asked for while the cache holds no
// list for it, and each picture is fetched once. `changed` follows each answer, so the rows are
// laid out again with the names.
class RowAssignees : public QObject
{
    Q_OBJECT
public:
    explicit RowAssignees(QObject *parent = nullptr);

    struct Look
    {
        QString name;
        QPixmap avatar;
    };
    // The chip of an assigned task as known now (none asked for a task not assigned).
    Look lookOf(const Todo &todo);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> lookUpRoots(QStringList categoryIds);
    QCoro::Task<void> fetchAvatar(QString url);
    void askForMembers(const QString &rootId);
    void followMembers();

    // Root category by category id; a category being looked up maps to an empty id.
    QHash<QString, QString> m_roots;
    QStringList m_pendingRoots;
    // Roots whose members were asked for while the cache held none for them.
    QSet<QString> m_asked;
    // Pictures by address: null while one loads or when it could not be had.
    QHash<QString, QPixmap> m_avatars;
};

} // namespace tarnwick
