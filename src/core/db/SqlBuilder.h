#pragma once

#include "core/model/FieldMap.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick {

enum class ConflictAlgorithm { None, Ignore, Replace };

// Builds statement texts from table and column names that the code itself names. Values never
// enter the text: every value is a "?" bound at run time.
class SqlBuilder
{
public:
    static QString insert(const QString &table, const FieldMap &values, ConflictAlgorithm conflict);
    static QString update(const QString &table, const FieldMap &values, const QString &where);
    static QString remove(const QString &table, const QString &where);
    // All columns of a table; `where`, `orderBy` empty for none, `limit` < 0 for none.
    static QString select(
        const QString &table, const QString &where, const QString &orderBy = {}, int limit = -1);
    // "?" repeated `count` times, joined by ",".
    static QString marks(qsizetype count);
    static QList<FieldValue> valuesOf(const FieldMap &values);
};

// The WHERE clause of a filtered query, built condition by condition: the texts are joined
// with " AND " and the arguments stay in the order of their "?" marks.
class SqlWhere
{
public:
    enum class ListForm {
        EqualsOrIn, // one value: "column = ?"; several: "column IN (?,?)"
        AlwaysIn, // "column IN (...)" whatever the number of values
    };

    void add(const QString &condition, const QList<FieldValue> &args = {});
    // An empty list adds nothing.
    void addList(const QString &column, const QList<qint64> &values, ListForm form = ListForm::EqualsOrIn);
    void addList(const QString &column, const QStringList &values, ListForm form = ListForm::EqualsOrIn);

    bool isEmpty() const { return m_conditions.isEmpty(); }
    QString text() const { return m_conditions.join(QStringLiteral(" AND ")); }
    const QStringList &conditions() const { return m_conditions; }
    const QList<FieldValue> &args() const { return m_args; }

private:
    void addListValues(const QString &column, const QList<FieldValue> &values, ListForm form);

    QStringList m_conditions;
    QList<FieldValue> m_args;
};

} // namespace tarnwick
