#pragma once

#include <QLatin1StringView>
#include <QString>

#include <stdexcept>

namespace tarnwick {

// Thrown by a record's `fromJson` when a field's value has the wrong kind (text where an integer
// belongs, a number where text belongs, a boolean, array, object or blob anywhere), or is a number
// that is not finite or does not fit in 64 bits. The whole record fails: no partial record is
// built. `what()` reads like "Todo.importantLevel: expected an integer, got text".
//
// A failed row makes the query that read it fail; callers catch this type (or std::exception).
class RecordDecodeError : public std::runtime_error
{
public:
    RecordDecodeError(QLatin1StringView record, QLatin1StringView field, const QString &problem);

    QString record() const { return m_record; }
    QString field() const { return m_field; }
    // The message without the "Record.field: " prefix.
    QString problem() const { return m_problem; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_record;
    QString m_field;
    QString m_problem;
};

} // namespace tarnwick
