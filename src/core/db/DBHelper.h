#pragma once

#include "core/db/Database.h"

#include <QCoroTask>

#include <QDateTime>

#include <functional>

#include <memory>
#include <optional>

namespace tarnwick {

// Why the database could not be opened, in the terms the user is told.
enum class DbProblem {
    damaged, // not a database, or its header or schema is malformed
    folderUnwritable, // the data folder is missing, not a folder, or not writable
    fileReadOnly, // the file cannot be written
    other, // anything else (disk full, an input/output error, ...): the engine's text says
};

struct DbOpenFailure
{
    DbProblem problem = DbProblem::other;
    QString path; // the database file
    QString detail; // the engine's message
};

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

    // Opens the database as the application's start does before anything reads data: nothing
    // when it is open, else why not. A damaged file is only read, never changed.
    static QCoro::Task<std::optional<DbOpenFailure>> tryOpen();
    // The problem an opening error stands for: the engine's primary result code and what the
    // file system says about the data folder and the file.
    static DbProblem classify(int primaryCode, bool folderWritable, bool fileExists, bool fileWritable);
    // Keeps a damaged file: renames it, with its journal files, to "<name>.damaged-<time>" (a
    // number added when that exists) in the same folder, so that the next opening starts an
    // empty database. Yields the new path; throws std::runtime_error (renames undone) when the
    // file cannot be moved.
    static QString keepAside(const QString &path, const QDateTime &now);

    // A statement that reports the open file damaged (inside a table, where the opening's look
    // at the schema cannot see it) closes the connection: from then on getDB fails, tryOpen
    // yields the damage and `listener` has been called once on the UI thread, until the file is
    // kept aside. Nothing is written to the damaged file after that statement. DbDamageEvents
    // then tells the services that work in the background.
    using DamageListener = std::function<void(const DbOpenFailure &failure)>;
    static void setDamageListener(DamageListener listener);
    // The damage found since the database was opened, if any.
    static std::optional<DbOpenFailure> damage();

    // Tests: open this file instead (empty restores the default), and forget the connection so
    // that the next getDB opens again; resetting also forgets any damage found and its listener.
    static void setPathForTests(const QString &path);
    static void resetForTests();

private:
    static QCoro::Task<std::shared_ptr<Database>> initDb();
};

} // namespace tarnwick
