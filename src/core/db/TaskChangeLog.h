#pragma once

#include <QSet>
#include <QString>

namespace tarnwick {

class SqlConnection;

// Which tasks' joined rows may have changed since a point in time, as temporary triggers on the
// connection note them: the id of every task inserted, updated or deleted and of its parent
// (whose sub-task flag it may change), and of every task whose tag link or key-task mark was
// written. A written category or tag, which any number of tasks may show, is noted as a change
// that may touch every task.
//
// The notes live in the connection's temporary schema, so they tell only of writes made through
// that connection, the one of the process, and start again with a new connection (a new epoch).
class TaskChangeLog
{
public:
    struct Mark
    {
        qint64 epoch = 0;
        qint64 seq = 0;
    };
    struct Since
    {
        // The log cannot name the changes: every task may have changed.
        bool everyTask = true;
        QSet<QString> todoIndexIds;
        // Where the log stands now: the point to ask from next time.
        Mark now;
    };

    // Creates the log and its triggers on `c` when it has none, and says where it stands.
    static Mark ensure(SqlConnection &c);
    // The tasks changed after `from`. Every task when `from` is of another connection, or older
    // than the notes kept, or when so many changed that naming them is not worth it.
    static Since since(SqlConnection &c, const Mark &from);

    // Notes kept at most; older ones are dropped as newer come.
    static constexpr qint64 kKeptNotes = 20000;
    // More changed tasks than this are reported as every task.
    static constexpr qsizetype kMostNamed = 2000;
};

} // namespace tarnwick
