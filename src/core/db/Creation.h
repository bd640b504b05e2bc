#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick {

class SqlConnection;

// The tables of schema version 50, from which every database starts: a new file runs this and
// then every migration step, so new and upgraded files end with the same schema.
class Creation
{
public:
    static void createTablesV50(SqlConnection &db);

    // Shared with the migration steps.
    static void createTable(SqlConnection &db, const QString &table, const QStringList &columns);
    static void createIndex(SqlConnection &db, const QString &name, const QString &table,
        const QString &columns, bool unique = false);
    // Table `Template` with all its columns and its two indexes (a no-op where they exist).
    static void createTemplateTable(SqlConnection &db);
};

} // namespace tarnwick
