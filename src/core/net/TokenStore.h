#pragma once

#include "core/net/SecretBackend.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tarnwick {

// The sign-in token. It lives in the desktop's secret service when one answers, else in a file
// only the user can read; never in the plain settings file (a token found there from an older
// version is moved out at start). It is read once at start and cached, so the sign-in checks and
// the request signing read it synchronously.
class TokenStore
{
public:
    // Chooses where the token lives and reads it: `preferred` (default: the secret service) when
    // it answers, else `fallback` (default: the 0600 file). Both are read: a token found in the
    // file (kept there while the service did not answer) is the current one and moves into the
    // service once it answers. Then moves a token left in the settings store over. Call once
    // after the settings store is open.
    static QCoro::Task<void> init(std::unique_ptr<SecretBackend> preferred = nullptr,
        std::unique_ptr<SecretBackend> fallback = nullptr);

    // The cached token; empty when nobody is signed in.
    static QString token();
    // Makes `token` current at once and stores it (the empty text removes it). Yields whether
    // it was stored.
    static QCoro::Task<bool> setToken(QString token);

    // Where the token is kept ("secret service", "file"); before init, the file.
    static QString backendName();
    // Forgets the cache and the chosen place (tests).
    static void resetForTests();

    static constexpr const char *kKey = "token";
};

} // namespace tarnwick
