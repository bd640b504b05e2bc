#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tarnwick {

// A place that keeps secrets (the sign-in token) out of the plain settings file.
class SecretBackend
{
public:
    virtual ~SecretBackend() = default;
    // For the log: "secret service", "file".
    virtual QString name() const = 0;
    // The stored value, the empty text when none is stored, or nothing when the place could not
    // be read (not available, refused).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace tarnwick
