/*
 * Turns the differences between two texts into prefixed lines by walking the pieces of
 * TextDiff::readableDiff in order, skipping equal ones and stopping as soon as the line limit is
 * hit.
 */
#include "core/conflicts/SyncConflictUnifiedDiffUtil.h"

#include "core/conflicts/TextDiff.h"

namespace tarnwick {

SyncConflictUnifiedDiffResult SyncConflictUnifiedDiffUtil::build(const QString &local, const QString &server)
{
    SyncConflictUnifiedDiffResult result;
    for (const TextDiff::Piece &piece : TextDiff::readableDiff(local, server)) {
        if (piece.op == TextDiff::Op::Equal) {
            continue;
        }
        // Local is passed as the first text, so a Delete piece is text only local has.
        const QString prefix = piece.op == TextDiff::Op::Delete ? QStringLiteral("+") : QStringLiteral("-");
        for (const QString &part : piece.text.split(QLatin1Char('\n'))) {
            if (result.lines.size() == kMaxLines) {
                result.truncated = true;
                return result;
            }
            result.lines.append({ prefix, part });
        }
    }
    return result;
}

} // namespace tarnwick
