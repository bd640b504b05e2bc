// Feeds arbitrary UTF-16 titles (lone surrogates, emoji, long digit runs included) read at an
// arbitrary moment to both recognition entry points and the title analysis, and stops on any
// crash, sanitizer report or broken invariant: at most one result per list, texts equal to the
// title between start and end, a reminder only with a time, drawn pieces spelling the title.
#include "core/timeparse/LinearTimeNLPUtil.h"
#include "core/timeparse/TitleAnalyzer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tarnwick;

namespace {
void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    // The first four bytes pick the moment: any minute between 1990 and about 2070.
    std::uint32_t minutes = 0;
    std::memcpy(&minutes, data, 4);
    const QDateTime now
        = QDateTime::fromMSecsSinceEpoch(631152000000LL + qint64(minutes % 42000000u) * 60000);
    data += 4;
    size -= 4;
    const QString title(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));

    const auto times = LinearTimeNLPUtil::parseWithPositions(title, now);
    const auto reminders = LinearTimeNLPUtil::parseReminders(title, now);
    require(times.size() <= 1 && reminders.size() <= 1);
    for (const TimeExpression &t : times) {
        require(t.start >= 0 && t.start <= t.end && t.end < title.size());
        require(t.text == title.mid(t.start, t.end - t.start + 1));
        require(t.dateTime.isValid());
    }
    for (const ReminderExpression &r : reminders) {
        require(r.start >= 0 && r.start <= r.end && r.end < title.size());
        require(r.text == title.mid(r.start, r.end - r.start + 1));
        require(r.advanceMs >= 0 && times.size() == 1);
    }
    const TitleAnalysis analysis = TitleAnalyzer::analyze(title, true, now);
    QString drawn;
    for (const TitleSpan &span : TitleAnalyzer::buildSpans(title, analysis)) {
        drawn += span.text;
    }
    require(drawn == title);
    TitleAnalyzer::textWithoutLabels(title, analysis);
    return 0;
}
