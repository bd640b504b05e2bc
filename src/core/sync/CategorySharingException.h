#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace tarnwick {

// A refused shared-category operation: `code` is the reply's code when the server or the client
// reported the failure, none for a check made before any request; `message` is shown to the user.
class CategorySharingException : public std::runtime_error
{
public:
    CategorySharingException(QString message, std::optional<int> code = std::nullopt);

    const std::optional<int> &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // "CategorySharingException(code=<code or null>, message=<message>)".
    QString toString() const;

private:
    std::optional<int> m_code;
    QString m_message;
};

} // namespace tarnwick
