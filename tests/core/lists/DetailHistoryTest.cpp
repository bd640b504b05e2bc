/*
 * Runs a table of open, back and clear sequences against a CurrentTodoIndexIdProvider and the
 * CurrentDetailTypeNotifier it is built on, comparing history, current id and kind after each
 * step. Each case gets a fresh pair, while the steps within a case share it, so what a step
 * expects depends on the steps before it. A recorder on the change signal also checks which kind
 * is visible while the id is being announced.
 */
#include "core/detail/CurrentTodoIndexIdProvider.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick::test {
namespace {

struct Step
{
    enum Op { open, pop, clear } op;
    QString id;                               // for `open`
    CoreDataType kind = CoreDataType::todo;   // assigned before `open`, as every caller does
    QStringList wantIds;                      // the history after the step, oldest first
    QString wantCurrent;
    // Value of the kind notifier after the step; while the history is not empty, its last entry
    // must carry the same kind.
    CoreDataType wantKind;
};

Step openAs(const char *id, CoreDataType kind, QStringList ids, CoreDataType wantKind)
{
    return {Step::open, QString::fromLatin1(id), kind, ids, QString::fromLatin1(id), wantKind};
}
// A pop reads neither `id` nor `kind`, so both stay empty. An empty `ids` goes with an empty
// `current`, but `wantKind` still counts, because the kind outlives the last item.
Step popTo(QStringList ids, const char *current, CoreDataType wantKind)
{
    return {Step::pop, {}, {}, ids, QString::fromLatin1(current), wantKind};
}

TEST(DetailHistory, StepTable)
{
    using K = CoreDataType;
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
    };
    // In the reopening case, a, b, c and then b again must give {a, b}: c is dropped instead of b
    // being appended, so the next pop lands on a and the one after it empties the history.
    const std::vector<Case> cases {
        {"mixed kinds: back restores each entry's own page",
            {openAs("t", K::todo, {"t"}, K::todo), openAs("m", K::memo, {"t", "m"}, K::memo),
                openAs("n", K::note, {"t", "m", "n"}, K::note), popTo({"t", "m"}, "m", K::memo),
                popTo({"t"}, "t", K::todo),
                // The last step back closes the item and leaves the kind alone.
                popTo({}, "", K::todo), popTo({}, "", K::todo)}},
        {"task then note: back shows the task in the task page",
            {openAs("t", K::todo, {"t"}, K::todo), openAs("n", K::note, {"t", "n"}, K::note),
                popTo({"t"}, "t", K::todo)}},
        {"reopening cuts back to the first occurrence",
            {openAs("a", K::todo, {"a"}, K::todo), openAs("b", K::memo, {"a", "b"}, K::memo),
                openAs("c", K::note, {"a", "b", "c"}, K::note), openAs("b", K::memo, {"a", "b"}, K::memo),
                popTo({"a"}, "a", K::todo), popTo({}, "", K::todo)}},
        {"the same id twice is held once",
            {openAs("a", K::memo, {"a"}, K::memo), openAs("a", K::memo, {"a"}, K::memo),
                popTo({}, "", K::memo)}},
        {"a cut-back entry takes the kind it is reopened in, not a later entry's",
            {openAs("a", K::todo, {"a"}, K::todo), openAs("b", K::note, {"a", "b"}, K::note),
                openAs("c", K::memo, {"a", "b", "c"}, K::memo), openAs("b", K::todo, {"a", "b"}, K::todo),
                openAs("d", K::note, {"a", "b", "d"}, K::note), popTo({"a", "b"}, "b", K::todo)}},
        {"clear then open starts a new history",
            {openAs("a", K::memo, {"a"}, K::memo), openAs("b", K::note, {"a", "b"}, K::note),
                {Step::clear, {}, {}, {}, {}, K::note}, openAs("c", K::todo, {"c"}, K::todo),
                popTo({}, "", K::todo)}},
        {"pop on a fresh history is empty", {popTo({}, "", K::todo)}},
    };

    for (const Case &tc : cases) {
        CurrentDetailTypeNotifier kind(static_cast<qint64>(CoreDataType::todo));
        CurrentTodoIndexIdProvider current(kind);
        // Watchers of the id must already see the kind of the id they are told about.
        QList<QPair<QString, qint64>> seen;
        // Both values are read during the signal, not after the step, so an id announced before
        // its kind was updated is caught here.
        QObject::connect(&current, &NotifierBase::changed, [&] { seen.append({current.value(), kind.value()}); });
        int n = 0;
        for (const Step &s : tc.steps) {
            SCOPED_TRACE(std::string(tc.name) + ", step " + std::to_string(++n));
            switch (s.op) {
            case Step::open:
                kind.set(static_cast<qint64>(s.kind));
                current.setCurrentTodoIndexId(s.id);
                break;
            case Step::pop:
                current.pop();
                break;
            case Step::clear:
                current.clear();
                break;
            }
            EXPECT_EQ(current.historyIds(), s.wantIds);
            EXPECT_EQ(current.value(), s.wantCurrent);
            EXPECT_EQ(current.isEmpty(), s.wantIds.isEmpty());
            EXPECT_EQ(kind.value(), static_cast<qint64>(s.wantKind));
            if (!s.wantIds.isEmpty()) {
                EXPECT_EQ(current.history().last().kind, s.wantKind);
            }
            // `seen` spans the whole case: when a step announces nothing, the last entry is from
            // an earlier step. An empty id is skipped, since no open item is there for the kind to
            // match.
            if (!seen.isEmpty() && !seen.last().first.isEmpty()) {
                EXPECT_EQ(seen.last().second, static_cast<qint64>(s.wantKind));
            }
        }
    }
}

} // namespace
} // namespace tarnwick::test
