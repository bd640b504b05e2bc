#include "RuleChecks.h"

#include "UploadedFields.h"

#include <QJsonDocument>

#include <cstdio>
#include <functional>

namespace tarnwick::syncharness {

namespace {
const QString kDevice = QStringLiteral("device-a");

// A mutation id of this device.
QString own(const QString &rest)
{
    return kDevice + QStringLiteral(":7:") + rest;
}

QString idKeyOf(const QString &entity)
{
    for (const UploadedType &type : uploadedTypes()) {
        if (type.entity == entity) {
            return type.localIdKey;
        }
    }
    return {};
}

// What a device did and what the server holds at the end, in the forms the final check reads.
struct Story
{
    QList<RecordedEdit> edits;
    ServerLog log;
    QJsonObject server;
    QHash<QString, QList<QJsonObject>> local;
    EditExcuses excuses;
    qint64 at = 0;

    void edit(const QString &entity, const QString &id, qint64 seq, const QJsonObject &fields)
    {
        edits.append({ entity, id, seq, fields.value(QStringLiteral("syncTime")).toInteger(), fields });
    }
    // A refusal in the server's log, in its request (a number that grows with the requests).
    void refused(const QString &mutationId, const QString &entity, const QString &id, qint64 code,
        QJsonObject data, const QString &message = {}, qint64 request = 1)
    {
        data.insert(idKeyOf(entity), id);
        log.refused.append(QJsonObject { { "mutation_id", mutationId }, { "type", entity }, { "id", id },
            { "code", code }, { "message", message }, { "action", "upsert" },
            { "data", QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)) }, { "at", ++at },
            { "request", request } });
    }
    void applied(const QString &mutationId, const QString &entity, const QString &id, QJsonObject data)
    {
        data.insert(idKeyOf(entity), id);
        log.applied.append(QJsonObject { { "mutation_id", mutationId }, { "type", entity }, { "id", id },
            { "rev", at + 1 }, { "action", "upsert" }, { "deleted", false },
            { "data", QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)) },
            { "at", ++at } });
    }
    void onServer(const QString &entity, const QString &id, QJsonObject row)
    {
        row.insert(idKeyOf(entity), id);
        QJsonArray rows = server.value(entity).toArray();
        rows.append(row);
        server.insert(entity, rows);
    }
    // A row of this device's, in step with the server.
    void here(const QString &entity, const QString &id, QJsonObject row)
    {
        row.insert(idKeyOf(entity), id);
        row.insert(QStringLiteral("syncState"), 100);
        local[entity].append(row);
    }
    QList<Divergence> lost() const { return lostEdits(edits, kDevice, log, server, local, excuses); }
};

struct Case
{
    const char *story;
    std::function<Story()> make;
    // Empty: nothing is lost. Otherwise the report must name the record and hold this text.
    QString lostId;
    QString report;
};

// A change of a task here (#20) that the server refuses in part and that is undone by the refusal's
// own answer, so the task holds the server's value: a move put back where the server holds it, an
// assignment withdrawn. A later retitle (#22) is refused for no special reason, its question closed
// without a button, and the retitle goes with a later sync. The closed question is the retitle's.
Story undoneThenAnotherChangeClosed(const QString &field, const QJsonValue &value, const QJsonValue &servers,
    qint64 code, const QString &message)
{
    Story s;
    const QString t = QStringLiteral("todo-15");
    s.edit(QStringLiteral("todo"), t, 20, { { field, value }, { "syncTime", 2000 }, { "version", 3 } });
    s.edit(QStringLiteral("todo"), t, 22, { { "title", "改名" }, { "syncTime", 2100 }, { "version", 4 } });
    const QString changed = own(QStringLiteral("todo:todo-15:2000:1"));
    const QString retitled = own(QStringLiteral("todo:todo-15:2100:2"));
    s.refused(changed, QStringLiteral("todo"), t, code,
        { { field, value }, { "title", "买菜" }, { "syncTime", 2000 }, { "version", 3 } }, message);
    const QJsonObject now { { field, servers }, { "title", "改名" }, { "syncTime", 2100 }, { "version", 4 } };
    s.refused(
        retitled, QStringLiteral("todo"), t, 40900, now, QStringLiteral("暂不接受此修改（todo todo-15）"));
    s.applied(retitled, QStringLiteral("todo"), t, now);
    s.onServer(QStringLiteral("todo"), t, now);
    s.here(QStringLiteral("todo"), t, now);
    s.excuses.closedUnanswered.insert(retitled, 22);
    return s;
}

// A member of a shared list makes a task there (#17) and moves another under it (#20). The server
// refuses the new task (the member was removed meanwhile) and the user gives it up: it leaves the
// device, and the moved task goes to the top level, whose change is refused in turn and given up.
// Then the list leaves the device with the membership.
Story parentGivenUpThenListLost()
{
    Story s;
    const QString shared = QStringLiteral("shared-1999");
    const QString task = QStringLiteral("todo-5");
    const QString parent = QStringLiteral("todo-13");
    const QJsonObject made { { "categoryIndexId", shared }, { "parentIndexId", "" }, { "title", "新任务" },
        { "syncTime", 1500 }, { "version", 0 } };
    QJsonObject creation = made;
    creation.insert(liveField(), true);
    creation.insert(QStringLiteral("todoIndexId"), parent);
    s.edit(QStringLiteral("todo"), parent, 17, creation);
    s.edit(QStringLiteral("todo"), task, 20,
        { { "parentIndexId", parent }, { "syncTime", 1661 }, { "version", 3 } });
    const QString madeThere = own(QStringLiteral("todo:todo-13:1500:1"));
    const QString movedThere = own(QStringLiteral("todo:todo-5:1666:2"));
    s.refused(madeThere, QStringLiteral("todo"), parent, 40300, made, QStringLiteral("不是该共享清单的成员"));
    s.refused(movedThere, QStringLiteral("todo"), task, 40300,
        { { "categoryIndexId", shared }, { "parentIndexId", "" }, { "title", "子任务" }, { "syncTime", 1666 },
            { "version", 4 } },
        QStringLiteral("不是该共享清单的成员"));
    s.onServer(QStringLiteral("category"), shared, { { "title", "共享清单" } });
    s.onServer(QStringLiteral("todo"), task,
        { { "categoryIndexId", shared }, { "parentIndexId", "todo-7" }, { "title", "子任务" },
            { "syncTime", 1635 }, { "version", 2 } });
    s.excuses.givenUpMutations = { madeThere, movedThere };
    s.excuses.lostRoots.insert(editKey(QStringLiteral("category"), shared));
    s.excuses.unseen = { editKey(QStringLiteral("category"), shared), editKey(QStringLiteral("todo"), task) };
    return s;
}

// A member renames a sub-list of a shared list (#7): refused, and given up for the server's title.
// A later move of it (#9) is refused as a move and put back. Then the member is removed, and the
// sub-list, which still had its move's other changes to send, is kept as a list of the member's own
// with the server's title.
Story renameGivenUpThenKeptCopy()
{
    Story s;
    const QString shared = QStringLiteral("shared-2115");
    const QString list = QStringLiteral("cat-1");
    const QString copy = QStringLiteral("copy-1");
    s.edit(QStringLiteral("category"), list, 7,
        { { "title", "改名 5" }, { "syncTime", 3000 }, { "version", 2 } });
    s.edit(QStringLiteral("category"), list, 9,
        { { "parentIndexId", "cat-9" }, { "syncTime", 3100 }, { "version", 3 } });
    const QJsonObject kept { { "title", "清单 1" }, { "parentIndexId", "" }, { "syncTime", 3200 },
        { "version", 1 } };
    QJsonObject copied = kept;
    copied.insert(liveField(), true);
    copied.insert(QStringLiteral("categoryIndexId"), copy);
    s.edit(QStringLiteral("category"), copy, 12, copied);
    const QString renamed = own(QStringLiteral("category:cat-1:3000:1"));
    s.refused(renamed, QStringLiteral("category"), list, 40900,
        { { "title", "改名 5" }, { "parentIndexId", shared }, { "syncTime", 3000 }, { "version", 2 } },
        QStringLiteral("暂不接受此修改（category cat-1）"));
    s.refused(own(QStringLiteral("category:cat-1:3100:2")), QStringLiteral("category"), list, 40205,
        { { "title", "清单 1" }, { "parentIndexId", "cat-9" }, { "syncTime", 3100 }, { "version", 3 } },
        QStringLiteral("不支持跨清单移动分类"));
    s.applied(own(QStringLiteral("category:copy-1:3200:3")), QStringLiteral("category"), copy, kept);
    s.onServer(QStringLiteral("category"), shared, { { "title", "共享清单" } });
    s.onServer(QStringLiteral("category"), list,
        { { "title", "清单 1" }, { "parentIndexId", shared }, { "syncTime", 2000 }, { "version", 1 } });
    s.onServer(QStringLiteral("category"), copy, kept);
    s.here(QStringLiteral("category"), copy, kept);
    s.excuses.givenUpMutations = { renamed };
    s.excuses.copyOf.insert(editKey(QStringLiteral("category"), list), copy);
    s.excuses.lostRoots.insert(editKey(QStringLiteral("category"), shared));
    s.excuses.unseen
        = { editKey(QStringLiteral("category"), shared), editKey(QStringLiteral("category"), list) };
    return s;
}

// A retitle (#5) refused, its question closed without a button (which gives nothing up), and the
// task here then back at the server's version without the retitle ever reaching the server.
Story closedChangeNeverSent()
{
    Story s;
    const QString t = QStringLiteral("todo-8");
    s.edit(QStringLiteral("todo"), t, 5, { { "title", "新标题" }, { "syncTime", 2000 }, { "version", 2 } });
    const QString retitled = own(QStringLiteral("todo:todo-8:2000:1"));
    s.refused(retitled, QStringLiteral("todo"), t, 40900,
        { { "title", "新标题" }, { "syncTime", 2000 }, { "version", 2 } },
        QStringLiteral("暂不接受此修改（todo todo-8）"));
    const QJsonObject before { { "title", "旧标题" }, { "syncTime", 1000 }, { "version", 1 } };
    s.onServer(QStringLiteral("todo"), t, before);
    s.here(QStringLiteral("todo"), t, before);
    s.excuses.closedUnanswered.insert(retitled, 5);
    return s;
}

// The same, after an earlier retitle (#3) of the task was given up: a give-up settles its own
// mutation, not the record's later ones.
Story closedChangeAfterAGiveUp()
{
    Story s = closedChangeNeverSent();
    const QString t = QStringLiteral("todo-8");
    s.edit(QStringLiteral("todo"), t, 3, { { "title", "先改" }, { "syncTime", 1500 }, { "version", 2 } });
    const QString first = own(QStringLiteral("todo:todo-8:1500:0"));
    s.refused(first, QStringLiteral("todo"), t, 40900,
        { { "title", "先改" }, { "syncTime", 1500 }, { "version", 2 } },
        QStringLiteral("暂不接受此修改（todo todo-8）"));
    s.excuses.givenUpMutations.insert(first);
    return s;
}

const QList<Case> &cases()
{
    static const QList<Case> all {
        { "a move put back, then another change's question closed",
            [] {
                return undoneThenAnotherChangeClosed(QStringLiteral("categoryIndexId"),
                    QStringLiteral("cat-6"), QString(), 40112, QStringLiteral("不支持跨清单移动待办"));
            },
            {}, {} },
        { "an assignment withdrawn, then another change's question closed",
            [] {
                return undoneThenAnotherChangeClosed(
                    QStringLiteral("assignedToUserId"), 9, 0, 40116, QStringLiteral("只有创建者可以指派"));
            },
            {}, {} },
        { "a parent's creation and a move given up, then the list lost", parentGivenUpThenListLost, {}, {} },
        { "a rename given up, a move put back, then the list lost for a kept copy", renameGivenUpThenKeptCopy,
            {}, {} },
        { "a change whose question was closed never reached the server", closedChangeNeverSent,
            QStringLiteral("todo-8"), QStringLiteral("the question closed without a button") },
        { "a give-up does not settle the record's later change", closedChangeAfterAGiveUp,
            QStringLiteral("todo-8"), QStringLiteral("title=\"新标题\"") },
    };
    return all;
}

// Which refusal a question is about.
struct AskedCase
{
    const char *question;
    QString content;
    QString named;
    QString expected;
};

int checkMutationAskedAbout(qsizetype *judged)
{
    Story s;
    const QString member = QStringLiteral("不是该共享清单的成员");
    // An older request's refusal of a mutation sent again since and in flight once more.
    s.refused(own(QStringLiteral("old")), QStringLiteral("todo"), QStringLiteral("t1"), 40900, {},
        QStringLiteral("暂不接受此修改（todo t1）"), 3);
    // The latest request: a refusal answered already, one still to be asked about, a move's notice,
    // and a refusal named by its message.
    s.refused(
        own(QStringLiteral("answered")), QStringLiteral("todo"), QStringLiteral("t2"), 40300, {}, member, 7);
    s.refused(
        own(QStringLiteral("next")), QStringLiteral("todo"), QStringLiteral("t3"), 40300, {}, member, 7);
    s.refused(own(QStringLiteral("moved")), QStringLiteral("todo"), QStringLiteral("t4"), 40112, {},
        QStringLiteral("不支持跨清单移动待办"), 7);
    s.refused(own(QStringLiteral("named")), QStringLiteral("todo"), QStringLiteral("t5"), 40900, {},
        QStringLiteral("暂不接受此修改（todo t5）"), 7);
    s.refused(own(QStringLiteral("bare")), QStringLiteral("todo"), QStringLiteral("t6"), 40999, {}, {}, 7);
    // Another device's, later.
    s.refused(QStringLiteral("device-b:7:other"), QStringLiteral("todo"), QStringLiteral("t7"), 40300, {},
        member, 8);
    const QSet<QString> inFlight { own(QStringLiteral("old")), own(QStringLiteral("next")),
        own(QStringLiteral("moved")), own(QStringLiteral("named")), own(QStringLiteral("bare")),
        QStringLiteral("device-b:7:other") };
    const QList<AskedCase> asked {
        { "two alike, the first answered", member, {}, own(QStringLiteral("next")) },
        { "named by its message", QStringLiteral("暂不接受此修改（todo t5）"),
            editKey(QStringLiteral("todo"), QStringLiteral("t5")), own(QStringLiteral("named")) },
        { "in flight again from an older request", QStringLiteral("暂不接受此修改（todo t1）"),
            editKey(QStringLiteral("todo"), QStringLiteral("t1")), own(QStringLiteral("old")) },
        { "without a message", QStringLiteral("错误码：40999"), {}, own(QStringLiteral("bare")) },
        { "a notice is no question", QStringLiteral("不支持跨清单移动待办"), {}, {} },
        { "named otherwise", member, editKey(QStringLiteral("todo"), QStringLiteral("t2")), {} },
    };
    *judged += asked.size();
    int failed = 0;
    for (const AskedCase &c : asked) {
        const QString found = mutationAskedAbout(s.log.refused, kDevice, inFlight, c.content, c.named);
        if (found != c.expected) {
            std::fprintf(stderr, "the question (%s) taken for %s, not %s\n", c.question, qPrintable(found),
                qPrintable(c.expected));
            ++failed;
        }
    }
    return failed;
}
} // namespace

int checkRules()
{
    int failed = 0;
    for (const Case &c : cases()) {
        const QList<Divergence> lost = c.make().lost();
        QStringList lines;
        bool reported = false;
        for (const Divergence &d : lost) {
            lines.append(QStringLiteral("  %1 %2: %3").arg(d.entity, d.id, d.what));
            reported = reported || (d.id == c.lostId && d.what.contains(c.report));
        }
        const bool right = c.lostId.isEmpty() ? lost.isEmpty() : reported && lost.size() == 1;
        if (!right) {
            std::fprintf(stderr, "judged wrongly: %s (%s)\n%s\n", c.story,
                c.lostId.isEmpty() ? "nothing is lost" : "an edit is lost",
                qPrintable(lines.join(QLatin1Char('\n'))));
            ++failed;
        }
    }
    qsizetype judged = cases().size();
    failed += checkMutationAskedAbout(&judged);
    std::fprintf(stderr, "%lld stories judged, %d wrongly\n", static_cast<long long>(judged), failed);
    return failed == 0 ? 0 : 1;
}

} // namespace tarnwick::syncharness
