/*
 * Assembles statement texts whose marks follow the key order of a field map, while valuesOf hands
 * out the values of that map to bind. Text and arguments must therefore come from the same
 * unchanged map, and an update's where arguments go after the row's values. SqlWhere gathers
 * conditions and their arguments side by side, for use as the where text and the tail of the
 * argument list.
 */
#include "core/db/SqlBuilder.h"

namespace tarnwick {

namespace {
// None yields an empty text, which leaves a plain INSERT that fails on a constraint conflict.
QString conflictClause(ConflictAlgorithm conflict)
{
    switch (conflict) {
    case ConflictAlgorithm::Ignore:
        return QStringLiteral(" OR IGNORE");
    case ConflictAlgorithm::Replace:
        return QStringLiteral(" OR REPLACE");
    case ConflictAlgorithm::None:
        break;
    }
    return {};
}
} // namespace

QString SqlBuilder::marks(qsizetype count)
{
    QString text;
    // Three marks give "?,?,?", five characters, so two per mark is always enough.
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
        }
        text += QLatin1Char('?');
    }
    return text;
}

QString SqlBuilder::insert(const QString &table, const FieldMap &values, ConflictAlgorithm conflict)
{
    QString sql = QStringLiteral("INSERT") + conflictClause(conflict) + QStringLiteral(" INTO ") + table;
    QStringList names;
    names.reserve(values.size());
    for (const QByteArray &key : values.keys()) {
        names.append(QString::fromUtf8(key));
    }
    sql += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
        + marks(values.size()) + QLatin1Char(')');
    return sql;
}

QString SqlBuilder::update(const QString &table, const FieldMap &values, const QString &where)
{
    QStringList sets;
    sets.reserve(values.size());
    for (const QByteArray &key : values.keys()) {
        // RecordUpdate::sql searches this output for " serverRev = ?", so the spacing here and in
        // the ", " separator must stay as it is.
        sets.append(QString::fromUtf8(key) + QStringLiteral(" = ?"));
    }
    QString sql
        = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    // Without a where text the statement changes every row of the table.
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return sql;
}

QString SqlBuilder::remove(const QString &table, const QString &where)
{
    QString sql = QStringLiteral("DELETE FROM ") + table;
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return sql;
}

QString SqlBuilder::select(const QString &table, const QString &where, const QString &orderBy, int limit)
{
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    if (!orderBy.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    }
    // A limit of 0 is written out and yields no rows; only a negative one is left out.
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    }
    return sql;
}

QList<FieldValue> SqlBuilder::valuesOf(const FieldMap &values)
{
    return values.values();
}

// Conditions are later joined with AND, so one that contains OR must bring its own parentheses.
void SqlWhere::add(const QString &condition, const QList<FieldValue> &args)
{
    m_conditions.append(condition);
    m_args.append(args);
}

void SqlWhere::addList(const QString &column, const QList<qint64> &values, ListForm form)
{
    QList<FieldValue> args;
    args.reserve(values.size());
    for (qint64 v : values) {
        args.append(v);
    }
    addListValues(column, args, form);
}

void SqlWhere::addList(const QString &column, const QStringList &values, ListForm form)
{
    QList<FieldValue> args;
    args.reserve(values.size());
    for (const QString &v : values) {
        args.append(v);
    }
    addListValues(column, args, form);
}

void SqlWhere::addListValues(const QString &column, const QList<FieldValue> &values, ListForm form)
{
    // No condition means no restriction: a caller for whom an empty list should match nothing has
    // to handle that before calling.
    if (values.isEmpty()) {
        return;
    }
    // With EqualsOrIn, the single value 7 for "id" gives "id = ?", and 7 and 8 give "id IN (?,?)".
    if (values.size() == 1 && form == ListForm::EqualsOrIn) {
        add(column + QStringLiteral(" = ?"), values);
    } else {
        add(column + QStringLiteral(" IN (") + SqlBuilder::marks(values.size()) + QLatin1Char(')'), values);
    }
}

} // namespace tarnwick
