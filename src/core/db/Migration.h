#pragma once

#include <QString>

namespace tarnwick {

class SqlConnection;

// The steps from schema version 50 to 57. They run inside the opening's one transaction, so a
// step that throws leaves no trace. `userId` is the account id from the settings at opening
// time (-1 when nobody is signed in); the steps that stamp rows with it bind it.
class Migration
{
public:
    static constexpr int kLatestVersion = 57;

    // Runs every step from `oldVersion` up to `newVersion`, in rising order.
    static void upgrade(SqlConnection &db, int oldVersion, int newVersion, qint64 userId);
    // Changes nothing: a file from a newer build keeps its tables and rows.
    static void downgrade(int oldVersion, int newVersion);

    static void upgradeV50ToV51(SqlConnection &db, qint64 userId);
    static void upgradeV51ToV52(SqlConnection &db);
    static void upgradeV52ToV53(SqlConnection &db, qint64 userId);
    static void upgradeV53ToV54(SqlConnection &db);
    static void upgradeV54ToV55(SqlConnection &db);
    static void upgradeV55ToV56(SqlConnection &db);
    static void upgradeV56ToV57(SqlConnection &db);

    // Adds a column ("name TYPE DEFAULT value") unless the table has one of that name.
    static void addColumnIfNotExists(SqlConnection &db, const QString &table, const QString &definition);
};

} // namespace tarnwick
