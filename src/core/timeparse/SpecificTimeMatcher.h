#pragma once

#include "core/timeparse/SpecificTimeMatch.h"
#include "core/timeparse/UsedPositions.h"

#include <QStringView>

#include <optional>

namespace tarnwick {

// Finds the one clock time of the compact title ("8:30", "八点半", "3点15分", "十点零五", "三点钟").
class SpecificTimeMatcher
{
public:
    static std::optional<SpecificTimeMatch> scan(const CompactText &compact, UsedPositions &used);

    // Chinese hour numerals "零" to "二十四"; nothing else.
    static std::optional<int> chineseToNumber(QStringView text);
    // Chinese minute numerals "零" to "五十九" (with "零一"…"零九" and "一十"…"一十九") and "半".
    static std::optional<int> chineseToMinute(QStringView text);

private:
    enum class Numeral { Chinese, Digits };
    struct TimePattern;
    struct Found;
    using Candidate = std::optional<SpecificTimeMatch>;

    static Candidate scanColonFormat(const CompactText &compact, const UsedPositions &used, qsizetype before);
    static Candidate scanChineseWithMinute(
        const CompactText &compact, const UsedPositions &used, qsizetype before);
    static Candidate scanArabicWithMinute(
        const CompactText &compact, const UsedPositions &used, qsizetype before);
    static Candidate scanMixedFormat(const CompactText &compact, const UsedPositions &used, qsizetype before);
    static Candidate scanHourOnly(const CompactText &compact, const UsedPositions &used, qsizetype before);

    // The sub-scanners look only for candidates that start before `before`: the start of the
    // best candidate of the earlier ones, which wins a tie.
    static Candidate earliestValid(const CompactText &compact, const UsedPositions &used,
        const TimePattern *patterns, int count, qsizetype before);
    static std::optional<Found> findWithFallback(
        const CompactText &compact, const UsedPositions &used, const TextPattern &pattern, qsizetype before);
};

} // namespace tarnwick
