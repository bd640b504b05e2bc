#include "core/net/TokenStore.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/KeychainSecretBackend.h"

namespace tarnwick {

namespace {
struct TokenStoreState
{
    QString token;
    std::unique_ptr<SecretBackend> backend;
    // Bumped by every setToken, so a slower init read never overwrites a newer token.
    quint64 generation = 0;
    // The token lives in the fallback file because the service did not answer at start.
    bool inFallback = false;
};

TokenStoreState &tokenStoreState()
{
    static TokenStoreState s;
    return s;
}

SecretBackend &backend()
{
    TokenStoreState &s = tokenStoreState();
    if (!s.backend) {
        s.backend = std::make_unique<FileSecretBackend>();
    }
    return *s.backend;
}

const QString kSettingsKey = QStringLiteral("token");
// Kept in the fallback file by a sign-out made while the service did not answer: the token the
// service may still hold is the signed-out one and must not come back at the next start.
const QString kSignedOutKey = QStringLiteral("tokenSignedOut");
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
    const quint64 generation = tokenStoreState().generation;
    const QString key = QString::fromLatin1(kKey);
    // Both places are read: a token in the file was written while the service did not answer,
    // so it is newer than anything the service holds, even when the service answers now.
    const std::optional<QString> inService = co_await preferred->read(key);
    const std::optional<QString> inFile = co_await fallback->read(key);
    const bool signedOutWhileSilent = co_await fallback->read(kSignedOutKey) == QStringLiteral("1");
    QString stored;
    tokenStoreState().inFallback = false;
    if (!inService) {
        stored = inFile.value_or(QString());
        tokenStoreState().backend = std::move(fallback);
        tokenStoreState().inFallback = true;
    } else if (signedOutWhileSilent && (!inFile || inFile->isEmpty())) {
        // Signed out while the service was silent: any token it holds is the one signed out of.
        if (inService->isEmpty() || co_await preferred->remove(key)) {
            co_await fallback->remove(kSignedOutKey);
            tokenStoreState().backend = std::move(preferred);
        } else {
            // It cannot be cleared there yet: the file stays the place, and the mark with it.
            tokenStoreState().backend = std::move(fallback);
            tokenStoreState().inFallback = true;
        }
    } else if (inFile && !inFile->isEmpty()) {
        stored = *inFile;
        const bool moved = co_await preferred->write(key, stored);
        if (moved) {
            co_await fallback->remove(key);
            co_await fallback->remove(kSignedOutKey);
            tokenStoreState().backend = std::move(preferred);
            LogUtil::i(QStringLiteral("sign-in token moved from its file into the secret service"));
        } else {
            // The service answers but refuses to keep it: the file stays where the token lives.
            tokenStoreState().backend = std::move(fallback);
            tokenStoreState().inFallback = true;
        }
    } else {
        stored = *inService;
        tokenStoreState().backend = std::move(preferred);
    }
    LogUtil::i(QStringLiteral("sign-in token kept in: ") + tokenStoreState().backend->name());
    if (tokenStoreState().generation == generation) {
        tokenStoreState().token = stored;
    }

    // An older version kept the token in the plain settings file: move it, then clear it there.
    const QString legacy = SpUtil::getString(kSettingsKey, QString());
    if (SpUtil::contains(kSettingsKey).value_or(false)) {
        bool moved = true;
        if (!legacy.isEmpty() && tokenStoreState().token.isEmpty()) {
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
    return tokenStoreState().token;
}

QCoro::Task<bool> TokenStore::setToken(QString token)
{
    TokenStoreState &s = tokenStoreState();
    ++s.generation;
    s.token = token;
    SecretBackend &place = backend();
    bool stored = false;
    if (token.isEmpty()) {
        stored = co_await place.remove(QString::fromLatin1(kKey));
    } else {
        stored = co_await place.write(QString::fromLatin1(kKey), token);
    }
    if (s.inFallback) {
        // A later start with the service answering must know whether its token was signed out of.
        if (token.isEmpty()) {
            co_await place.write(kSignedOutKey, QStringLiteral("1"));
        } else {
            co_await place.remove(kSignedOutKey);
        }
    }
    co_return stored;
}

QString TokenStore::backendName()
{
    return backend().name();
}

void TokenStore::resetForTests()
{
    tokenStoreState() = TokenStoreState {};
}

} // namespace tarnwick
