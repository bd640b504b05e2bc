#include "core/net/TokenStore.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/KeychainSecretBackend.h"

namespace tarnwick {

namespace {
struct State
{
    QString token;
    std::unique_ptr<SecretBackend> backend;
    // Bumped by every setToken, so a slower init read never overwrites a newer token.
    quint64 generation = 0;
};

State &state()
{
    static State s;
    return s;
}

SecretBackend &backend()
{
    State &s = state();
    if (!s.backend) {
        s.backend = std::make_unique<FileSecretBackend>();
    }
    return *s.backend;
}

const QString kSettingsKey = QStringLiteral("token");
} // namespace

QCoro::Task<void> TokenStore::init(
    std::unique_ptr<SecretBackend> preferred, std::unique_ptr<SecretBackend> fallback)
{
    if (!preferred) {
        preferred = std::make_unique<KeychainSecretBackend>();
    }
    if (!fallback) {
        fallback = std::make_unique<FileSecretBackend>();
    }
    const quint64 generation = state().generation;
    std::optional<QString> stored = co_await preferred->read(QString::fromLatin1(kKey));
    if (stored) {
        state().backend = std::move(preferred);
    } else {
        stored = co_await fallback->read(QString::fromLatin1(kKey));
        state().backend = std::move(fallback);
    }
    LogUtil::i(QStringLiteral("sign-in token kept in: ") + state().backend->name());
    if (state().generation == generation) {
        state().token = stored.value_or(QString());
    }

    // An older version kept the token in the plain settings file: move it, then clear it there.
    const QString legacy = SpUtil::getString(kSettingsKey, QString());
    if (SpUtil::contains(kSettingsKey).value_or(false)) {
        bool moved = true;
        if (!legacy.isEmpty() && state().token.isEmpty()) {
            moved = co_await setToken(legacy);
        }
        if (moved) {
            co_await SpUtil::remove(kSettingsKey);
            LogUtil::i(QStringLiteral("sign-in token moved out of the settings file"));
        }
    }
}

QString TokenStore::token()
{
    return state().token;
}

QCoro::Task<bool> TokenStore::setToken(QString token)
{
    State &s = state();
    ++s.generation;
    s.token = token;
    SecretBackend &place = backend();
    bool stored = false;
    if (token.isEmpty()) {
        stored = co_await place.remove(QString::fromLatin1(kKey));
    } else {
        stored = co_await place.write(QString::fromLatin1(kKey), token);
    }
    co_return stored;
}

QString TokenStore::backendName()
{
    return backend().name();
}

void TokenStore::resetForTests()
{
    state() = State {};
}

} // namespace tarnwick
