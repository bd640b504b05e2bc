#pragma once

#include <QString>

#include <stdexcept>

namespace tarnwick {

// A failure of the database engine or of the access layer, with the engine's result code
// (SQLITE_ERROR, SQLITE_CONSTRAINT, SQLITE_MISMATCH, ...; -1 when the layer itself failed).
class DbError : public std::runtime_error
{
public:
    DbError(int code, const QString &message);

    int code() const { return m_code; }
    // The extended result code's primary part, for comparison with the SQLITE_* constants.
    int primaryCode() const { return m_code & 0xff; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

} // namespace tarnwick
