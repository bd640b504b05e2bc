#pragma once

#include <QList>
#include <QString>

namespace tarnwick {

// One line of a line difference: "+" for text only the local version has, "-" for text only
// the server version has.
struct SyncConflictUnifiedDiffLine
{
    QString prefix;
    QString text;
    bool operator==(const SyncConflictUnifiedDiffLine &) const = default;
};

struct SyncConflictUnifiedDiffResult
{
    QList<SyncConflictUnifiedDiffLine> lines;
    bool truncated = false; // lines were left out past the limit
};

class SyncConflictUnifiedDiffUtil
{
public:
    static constexpr int kMaxLines = 40;

    // The changed lines between the local and the server text, without context lines: each
    // changed stretch split at its line breaks, at most kMaxLines of them.
    static SyncConflictUnifiedDiffResult build(const QString &local, const QString &server);
};

} // namespace tarnwick
