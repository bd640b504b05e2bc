#pragma once

#include "core/net/SecretBackend.h"

namespace tarnwick {

// Secrets in a JSON file that only the user can read (mode 0600, in a folder of mode 0700),
// replaced atomically on every write: the fallback where no secret service answers.
class FileSecretBackend final : public SecretBackend
{
public:
    // `path` defaults to "secrets.json" in the per-user data folder.
    explicit FileSecretBackend(QString path = QString());
    QString name() const override { return QStringLiteral("file"); }
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    const QString &path() const { return m_path; }
    static QString defaultPath();

private:
    bool store(const QString &key, const std::optional<QString> &value);
    QString m_path;
};

} // namespace tarnwick
