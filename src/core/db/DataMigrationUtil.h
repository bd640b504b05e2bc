#pragma once

#include <QCoroTask>

namespace tarnwick {

// Gives the rows made while nobody was signed in (userId -1) to the user who just signed in,
// table by table: categories, tags, tasks, key-task marks, task-tag links, summaries, focus
// records. Templates, memberships and pending uploads stay as they are.
class DataMigrationUtil
{
public:
    // True when all seven tables were handled; false when nobody is signed in or a step failed
    // (the tables before it stay handed over; a later sign-in picks up the rest). Never throws.
    static QCoro::Task<bool> migrateLocalDataToUser();
};

} // namespace tarnwick
