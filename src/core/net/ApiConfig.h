#pragma once

#include <QString>
#include <QUrl>

namespace tarnwick {

// Where the server is and how requests are signed: deployment configuration, never constants in
// the code. Read once from the environment, else from the file "server.ini" in the per-user
// configuration folder (~/.config/tarnwick/server.ini):
//
//   [server]
//   baseUrl=https://api.example.com:33333      TARNWICK_API_BASE_URL
//   signingConstant=...                         TARNWICK_API_SIGNING_CONSTANT
//   [storage]
//   region=ap-beijing                           TARNWICK_STORAGE_REGION
//   bucket=...                                  TARNWICK_STORAGE_BUCKET
//   publicUrl=https://images.example.com        TARNWICK_STORAGE_PUBLIC_URL
//   endpoint=https://...                        TARNWICK_STORAGE_ENDPOINT (optional; by default
//                                               https://<bucket>.cos.<region>.myqcloud.com)
//
// An environment variable wins over the file. Addresses must be https; plain http is accepted
// only for a loopback host (the local test servers). Without a usable server address and signing
// constant the application runs offline as a guest and every API call fails at once.
struct ApiConfig
{
    QUrl baseUrl;
    QString signingConstant;
    QString storageRegion = QStringLiteral("ap-beijing");
    QString storageBucket;
    QUrl storagePublicUrl;
    QUrl storageEndpoint;
    // Why the server part is not usable (empty when it is).
    QString problem;
    // Why object storage is not usable (empty when it is).
    QString storageProblem;

    bool isConfigured() const { return problem.isEmpty(); }
    bool isStorageConfigured() const { return storageProblem.isEmpty(); }
    // The address uploads are sent to: the endpoint when given, else the bucket's own host.
    QUrl storageUploadBase() const;

    // The configuration in use (read on first call).
    static const ApiConfig &current();
    // Reads the environment and `iniPath` (default: the per-user file) and validates the result.
    static ApiConfig load(const QString &iniPath = QString());
    static QString defaultIniPath();
    // Replaces the configuration in use (tests); the values are validated as load does.
    static void setCurrent(ApiConfig config);
    // Fills `problem` and `storageProblem`.
    void validate();

    // https, or http on a loopback host.
    static bool isAllowedAddress(const QUrl &url);

    // The text every call fails with while no server is configured; the sign-in page shows it.
    static QString notConfiguredMessage();
};

} // namespace tarnwick
