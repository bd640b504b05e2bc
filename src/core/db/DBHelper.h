#pragma once

#include "core/db/Database.h"

#include <QCoroTask>

#include <memory>

namespace tarnwick {

// Hands out the one connection to "tarnwick.db" in the per-user application data folder. The
// first call opens the file (creating or migrating it to schema version 57); every later call
// yields the same connection. Nothing closes it while the application runs.
class DBHelper
{
public:
    static constexpr int kVersion = 57;

    static QCoro::Task<std::shared_ptr<Database>> getDB();
    // Where the file lives: the application data folder joined with "tarnwick.db".
    static QString databasePath();

    // Tests: open this file instead (empty restores the default), and forget the connection so
    // that the next getDB opens again.
    static void setPathForTests(const QString &path);
    static void resetForTests();

private:
    static QCoro::Task<std::shared_ptr<Database>> initDb();
};

} // namespace tarnwick
