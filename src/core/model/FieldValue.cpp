/*
 * Converts single values between SQLite columns, JSON and the variant inside FieldValue. Both
 * decoders switch on the source's own type and turn what has no matching kind into Other, tagged
 * with a name that kindName later supplies for messages. toJson goes the opposite way, and
 * toDebugString falls back on kindName for Other.
 */
#include "core/model/FieldValue.h"

#include <sqlite3.h>

#include <cmath>

namespace tarnwick {

FieldValue FieldValue::other(QLatin1StringView what)
{
    FieldValue value;
    // Only a view is stored, so the characters behind `what` must outlive the value; string
    // literals do.
    value.m_value = OtherKind{what};
    return value;
}

FieldValue FieldValue::fromUtf8(const char *data, qsizetype size)
{
    // Zero length yields an empty text, not a null value, and `data` is not read.
    if (size <= 0)
        return FieldValue(QString());
    if (size == 2) {
        // Static literals: copying them never allocates nor touches a reference count.
        if (data[0] == '[' && data[1] == ']')
            return FieldValue(QStringLiteral("[]"));
        if (data[0] == '{' && data[1] == '}')
            return FieldValue(QStringLiteral("{}"));
    }
    return FieldValue(QString::fromUtf8(data, size));
}

FieldValue FieldValue::fromSqliteColumn(sqlite3_stmt *statement, int column)
{
    // The type is asked before any value is fetched, because SQLite leaves it undefined once a
    // column has been converted.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return FieldValue(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return FieldValue(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        // The byte count is taken after sqlite3_column_text, so it is the length of the UTF-8 form
        // just fetched.
        return fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_BLOB:
        return other(QLatin1StringView("a blob"));
    default:
        // SQLITE_NULL ends up here and gives the null value.
        return {};
    }
}

FieldValue FieldValue::fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return other(QLatin1StringView("a boolean"));
    case QJsonValue::Double: {
        // QJsonValue keeps whole numbers it parsed (and qint64 it was given) in integer form;
        // toInteger() returns them exactly and gives its default for anything else. Asking with
        // two different defaults tells the two cases apart without a detour through double.
        const qint64 a = value.toInteger(0);
        const qint64 b = value.toInteger(1);
        // For 7 both calls return 7, so it is an integer; for 1.5 they return 0 and 1, so it stays
        // a double. A single default could not be told from a real 0.
        if (a == b)
            return FieldValue(a);
        return FieldValue(value.toDouble());
    }
    case QJsonValue::String:
        return FieldValue(value.toString());
    case QJsonValue::Array:
        return other(QLatin1StringView("an array"));
    case QJsonValue::Object:
        return other(QLatin1StringView("an object"));
    }
    return {};
}

QJsonValue FieldValue::toJson() const
{
    switch (kind()) {
    case Kind::Integer:
        return QJsonValue(std::get<qint64>(m_value));
    case Kind::Double:
        return QJsonValue(std::get<double>(m_value));
    case Kind::Text:
        return QJsonValue(std::get<QString>(m_value));
    case Kind::Null:
    case Kind::Other:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

const QString &FieldValue::text() const
{
    // The function returns a reference, so the other kinds need an empty string that outlives the
    // call.
    static const QString empty;
    return isText() ? std::get<QString>(m_value) : empty;
}

QString FieldValue::kindName() const
{
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Integer:
        return QStringLiteral("an integer");
    case Kind::Double:
        // Infinity and NaN get their own name, so a failed decode can tell them from ordinary
        // numbers.
        return std::isfinite(real()) ? QStringLiteral("a number") : QStringLiteral("a non-finite number");
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::Other:
        return QString(std::get<OtherKind>(m_value).what);
    }
    return {};
}

QString FieldValue::toDebugString() const
{
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Integer:
        return QString::number(integer());
    case Kind::Double:
        // 17 significant digits are enough to identify any double exactly; 0.1 prints as
        // 0.10000000000000001.
        return QString::number(real(), 'g', 17);
    case Kind::Text:
        return QLatin1Char('"') + text() + QLatin1Char('"');
    case Kind::Other:
        return QLatin1Char('<') + kindName() + QLatin1Char('>');
    }
    return {};
}

} // namespace tarnwick
