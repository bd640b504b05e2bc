#pragma once

#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <concepts>
#include <variant>

struct sqlite3_stmt;

namespace tarnwick {

// One value of a record's map form: what a database column and a JSON member both decode into.
//
// The kinds are null, 64-bit integer, double and text. Integers are kept as integers from end to
// end (a SQLite INTEGER column, a JSON number without fraction or exponent): they never pass
// through `double`, so ids, times and revisions above 2^53 survive exactly.
//
// `Other` stands for anything that is none of the four (a JSON boolean, array or object, a SQLite
// blob). It is kept rather than rejected at once because a map may carry members that are not
// fields of the record being decoded, and those are ignored; only when a record field holds an
// `Other` does decoding fail.
class FieldValue
{
public:
    enum class Kind : quint8 { Null, Integer, Double, Text, Other };

    FieldValue() = default;
    template <std::integral T>
        requires(!std::same_as<T, bool> && (std::is_signed_v<T> || sizeof(T) < sizeof(qint64)))
    FieldValue(T value) : m_value(qint64(value))
    {
    }
    FieldValue(double value) : m_value(value) {}
    FieldValue(const QString &text) : m_value(text) {}
    FieldValue(QString &&text) : m_value(std::move(text)) {}
    FieldValue(const char16_t *text) : m_value(QString::fromUtf16(text)) {}
    FieldValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    // A boolean is not a value any record stores; it must not turn into 0/1 by accident.
    FieldValue(bool) = delete;

    // A value of none of the four kinds; `what` names it in error messages ("boolean", "blob").
    static FieldValue other(QLatin1StringView what);

    // Text from UTF-8 bytes (a SQLite TEXT column). The texts that most rows repeat ("", "[]",
    // "{}") share one static string instead of allocating each time.
    static FieldValue fromUtf8(const char *data, qsizetype size);

    // The value of `column` of the row `statement` stands on (after sqlite3_step gave SQLITE_ROW):
    // INTEGER and REAL keep their kind, TEXT goes through fromUtf8, a BLOB gives `Other`.
    static FieldValue fromSqliteColumn(sqlite3_stmt *statement, int column);

    // JSON null and undefined give null; numbers keep integer form when the JSON value holds a
    // whole number in the 64-bit range; booleans, arrays and objects give `Other`.
    static FieldValue fromJson(const QJsonValue &value);
    // Null gives JSON null; `Other` gives JSON null as well (it has no faithful JSON form).
    QJsonValue toJson() const;

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isText() const { return kind() == Kind::Text; }

    // Accessors of the held kind; the value is unspecified when the kind differs.
    qint64 integer() const { return isInteger() ? std::get<qint64>(m_value) : 0; }
    double real() const { return isDouble() ? std::get<double>(m_value) : 0.0; }
    const QString &text() const;

    // What the value is, for error messages: "null", "an integer", "a number", "text", or the
    // name given to `other`.
    QString kindName() const;
    // Debug text: the value itself (texts quoted).
    QString toDebugString() const;

    friend bool operator==(const FieldValue &a, const FieldValue &b) = default;

private:
    struct OtherKind
    {
        QLatin1StringView what;
        friend bool operator==(const OtherKind &, const OtherKind &) = default;
    };
    std::variant<std::monostate, qint64, double, QString, OtherKind> m_value;
};

} // namespace tarnwick
