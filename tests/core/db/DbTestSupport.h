#pragma once

#include "common/Drive.h"
#include "core/base/LogUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/SqlConnection.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace tarnwick::test {

// Each test gets its own database file in a fresh folder, a fresh DBHelper and the default
// dependencies; log lines are collected for tests that look for them.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString dbPath() const { return m_dir.filePath(QStringLiteral("tarnwick.db")); }
    std::shared_ptr<Database> db();
    // A second, synchronous connection to the same file, for looking at it from outside.
    std::unique_ptr<SqlConnection> rawConnection() const { return SqlConnection::open(dbPath()); }
    qint64 scalar(const QString &sql, const QList<FieldValue> &args = {}) const;
    int countLines(const QString &contains) const;

    QTemporaryDir m_dir;
    QStringList m_log;
};

// A row from (column, value) pairs, in that order.
FieldMap row(std::initializer_list<std::pair<const char *, FieldValue>> pairs);

// Builds, without DBHelper, a file as an older (or newer) build left it: the version-50 tables
// plus the steps up to `version` (versions above 57 get the full schema), stamped `version`.
void makeDatabaseAtVersion(const QString &path, int version);

// Tables with their columns (name, type, default, key) and the indexes with their columns, one
// line each, sorted: equal texts mean equal schemas.
QStringList schemaOf(SqlConnection &db);

} // namespace tarnwick::test
