#pragma once

#include "core/net/SecretBackend.h"

namespace tarnwick {

// The desktop's secret service (through QtKeychain). Reads and writes fail (never fall back to
// anything in the clear) when no service answers.
class KeychainSecretBackend final : public SecretBackend
{
public:
    explicit KeychainSecretBackend(QString service = QStringLiteral("tarnwick"));
    QString name() const override { return QStringLiteral("secret service"); }
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
};

} // namespace tarnwick
