#include "../cpp/ServerTestSupport.h"
#include "../peer/PeerProcess.h"

#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Devices of the test server's users, each the application's window in a process of its own.
// Nothing here asks a device to sync: what reaches a device comes by its upload, the server's
// live message to the others and their download.
class DeviceConvergenceTest : public ServerTest
{
protected:
    // A user of the server and the token its devices sign in with.
    std::pair<qint64, QString> serverUser()
    {
        const qint64 id = uniqueUserId();
        const QString secret = QStringLiteral("token-") + QUuid::createUuid().toString(QUuid::Id128);
        control(QStringLiteral("/__test/user"), { { "userId", id }, { "token", secret } });
        return { id, secret };
    }

    // Starts a device and waits until it shows the workspace with its live connection up.
    static void startDevice(PeerProcess &device, std::pair<qint64, QString> user, const QString &name)
    {
        ASSERT_TRUE(device.start(
            serverBase(), user.first, user.second, name + QUuid::createUuid().toString(QUuid::WithoutBraces)))
            << qPrintable(device.logTail());
        const QJsonObject state = device.waitFor(stateCommand(), [](const QJsonObject &s) {
            return s.value(QStringLiteral("workspace")).toBool()
                && s.value(QStringLiteral("connected")).toBool();
        });
        ASSERT_TRUE(state.value(QStringLiteral("connected")).toBool())
            << text(state) << qPrintable(device.logTail());
    }

    static QJsonObject stateCommand() { return { { "cmd", "state" } }; }
    static std::string text(const QJsonObject &o)
    {
        return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
    }
    // Waits until the device's list shows `title` (or no longer shows it).
    static QJsonObject waitShown(PeerProcess &device, const QString &title, bool shown = true)
    {
        return device.waitFor(stateCommand(), [&](const QJsonObject &s) {
            return holdsText(s.value(QStringLiteral("shown")), title) == shown;
        });
    }
    // The stored task once nothing of it waits on that device: no edit of the open detail still
    // to be stored, none still to be uploaded.
    static QJsonObject settledTask(PeerProcess &device, const QJsonObject &which)
    {
        QJsonObject ask = which;
        ask.insert(QStringLiteral("cmd"), QStringLiteral("task"));
        device.waitFor(stateCommand(), [](const QJsonObject &s) {
            return !s.value(QStringLiteral("saving")).toBool() && !s.value(QStringLiteral("pending")).toBool();
        });
        return device.call(ask);
    }
};

// A task typed into one device's entry panel shows in the list of the user's other device, and an
// edit and a deletion made there come back to the first device's list; both devices then store
// the same task at the same server revision. After the server loses both live connections they
// come back and carry the next task; a category made there reaches the first device's tree, a tag
// travels with its task, and a category deleted on one device leaves the other with its task.
TEST_F(DeviceConvergenceTest, TwoDevicesOfOneUserConverge)
{
    const auto user = serverUser();
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(startDevice(a, user, QStringLiteral("device-a-")));
    ASSERT_NO_FATAL_FAILURE(startDevice(b, user, QStringLiteral("device-b-")));

    const QString title = QStringLiteral("Buy lamp oil k7");
    ASSERT_TRUE(a.call({ { "cmd", "type" }, { "title", title } }).value(QStringLiteral("ok")).toBool())
        << qPrintable(a.logTail());
    QJsonObject onB = waitShown(b, title);
    EXPECT_TRUE(holdsText(onB.value(QStringLiteral("shown")), title))
        << "the other device's list: " << text(onB) << qPrintable(b.logTail());

    const QJsonObject storedA = settledTask(a, { { "title", title } });
    const QString id = storedA.value(QStringLiteral("todoIndexId")).toString();
    ASSERT_FALSE(id.isEmpty()) << text(storedA);
    const QJsonObject storedB = settledTask(b, { { "id", id } });
    EXPECT_EQ(storedA.value(QStringLiteral("title")), storedB.value(QStringLiteral("title")))
        << text(storedB);
    EXPECT_EQ(storedA.value(QStringLiteral("serverRev")), storedB.value(QStringLiteral("serverRev")))
        << text(storedB);
    EXPECT_EQ(storedB.value(QStringLiteral("syncState")).toInt(), 100) << text(storedB);

    const QString edited = QStringLiteral("Buy lamp oil k7 and wicks");
    const QJsonObject retitled = b.call({ { "cmd", "retitle" }, { "id", id }, { "to", edited } });
    ASSERT_TRUE(retitled.value(QStringLiteral("ok")).toBool()) << text(retitled) << qPrintable(b.logTail());
    const QJsonObject onA = waitShown(a, edited);
    EXPECT_TRUE(holdsText(onA.value(QStringLiteral("shown")), edited))
        << "the first device's list: " << text(onA) << qPrintable(a.logTail());
    EXPECT_FALSE(holdsText(onA.value(QStringLiteral("shown")), title)) << text(onA);
    const QJsonObject editedB = settledTask(b, { { "id", id } });
    const QJsonObject editedA = settledTask(a, { { "id", id } });
    EXPECT_EQ(editedA.value(QStringLiteral("title")).toString(), edited) << text(editedA);
    EXPECT_EQ(editedA.value(QStringLiteral("serverRev")), editedB.value(QStringLiteral("serverRev")))
        << text(editedA) << text(editedB);

    const QJsonObject deleted = b.call({ { "cmd", "delete" }, { "id", id } });
    ASSERT_TRUE(deleted.value(QStringLiteral("ok")).toBool()) << text(deleted) << qPrintable(b.logTail());
    const QJsonObject goneA = waitShown(a, edited, false);
    EXPECT_FALSE(holdsText(goneA.value(QStringLiteral("shown")), edited))
        << "the deleted task stays in the first device's list: " << text(goneA) << qPrintable(a.logTail());
    const QJsonObject deletedB = settledTask(b, { { "id", id } });
    const QJsonObject deletedA = settledTask(a, { { "id", id } });
    EXPECT_EQ(deletedB.value(QStringLiteral("syncState")).toInt(), -2) << text(deletedB);
    EXPECT_EQ(deletedA.value(QStringLiteral("syncState")).toInt(), -2) << text(deletedA);
    EXPECT_EQ(deletedA.value(QStringLiteral("serverRev")), deletedB.value(QStringLiteral("serverRev")))
        << text(deletedA) << text(deletedB);

    // The server loses both live connections; they come back by themselves, and the next task
    // typed on the first device still reaches the second.
    const qint64 connectsBefore
        = control(QStringLiteral("/__test/socket/state"), { { "userId", user.first } })
              .value(QStringLiteral("connects"))
              .toInteger();
    control(QStringLiteral("/__test/socket/close-transport"), { { "userId", user.first } });
    const QJsonObject back = control(QStringLiteral("/__test/socket/state"),
        { { "userId", user.first }, { "connects", connectsBefore + 2 },
            { "registers", connectsBefore + 2 } });
    EXPECT_EQ(back.value(QStringLiteral("connected")).toInt(), 2) << text(back);
    const QString afterLoss = QStringLiteral("Sweep the porch v9");
    ASSERT_TRUE(a.call({ { "cmd", "type" }, { "title", afterLoss } }).value(QStringLiteral("ok")).toBool());
    const QJsonObject reconnectedB = waitShown(b, afterLoss);
    EXPECT_TRUE(holdsText(reconnectedB.value(QStringLiteral("shown")), afterLoss))
        << "after the lost connection: " << text(reconnectedB) << qPrintable(b.logTail());

    // A category made on the second device appears in the first device's tree.
    const QString categoryTitle = QStringLiteral("Garden j2");
    const QString categoryId = b.call({ { "cmd", "addCategory" }, { "title", categoryTitle } })
                                   .value(QStringLiteral("id"))
                                   .toString();
    ASSERT_FALSE(categoryId.isEmpty());
    const QJsonObject treeA = a.waitFor(stateCommand(),
        [&](const QJsonObject &s) { return holdsText(s.value(QStringLiteral("tree")), categoryTitle); });
    EXPECT_TRUE(holdsText(treeA.value(QStringLiteral("tree")), categoryTitle))
        << "the first device's tree: " << text(treeA) << qPrintable(a.logTail());

    // A task typed with a tag shows on the other device with that tag (task, tag and link all
    // downloaded).
    const QString tagged = QStringLiteral("Buy milk z1");
    ASSERT_TRUE(a.call({ { "cmd", "type" }, { "title", tagged + QStringLiteral(" #shop ") } })
                    .value(QStringLiteral("ok"))
                    .toBool());
    const QJsonObject withTag = b.waitFor(stateCommand(), [&](const QJsonObject &s) {
        return holdsText(s.value(QStringLiteral("tags")).toObject().value(tagged), QStringLiteral("shop"));
    });
    EXPECT_TRUE(
        holdsText(withTag.value(QStringLiteral("tags")).toObject().value(tagged), QStringLiteral("shop")))
        << text(withTag) << qPrintable(b.logTail());

    // A category deleted on the first device leaves the other device's tree, and its task the list.
    const QString filed = QStringLiteral("Prune the roses t6");
    ASSERT_FALSE(b.call({ { "cmd", "addTaskIn" }, { "category", categoryId }, { "title", filed } })
                     .value(QStringLiteral("id"))
                     .toString()
                     .isEmpty());
    ASSERT_TRUE(holdsText(waitShown(a, filed).value(QStringLiteral("shown")), filed))
        << qPrintable(a.logTail());
    const QJsonObject removed = a.call({ { "cmd", "deleteCategory" }, { "id", categoryId } });
    ASSERT_TRUE(removed.value(QStringLiteral("ok")).toBool()) << text(removed);
    const QJsonObject afterB = b.waitFor(stateCommand(), [&](const QJsonObject &s) {
        return !holdsText(s.value(QStringLiteral("tree")), categoryTitle)
            && !holdsText(s.value(QStringLiteral("shown")), filed);
    });
    EXPECT_FALSE(holdsText(afterB.value(QStringLiteral("tree")), categoryTitle))
        << "the deleted category stays in the other device's tree: " << text(afterB)
        << qPrintable(b.logTail());
    EXPECT_FALSE(holdsText(afterB.value(QStringLiteral("shown")), filed)) << text(afterB);
}

// A task open in one device's detail pane takes the title the other device gave it, and a
// description typed there afterwards reaches the other device without bringing the old title
// back: neither device's edit is lost.
TEST_F(DeviceConvergenceTest, OpenDetailTakesTheOtherDevicesEditAndLosesNeither)
{
    const auto user = serverUser();
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(startDevice(a, user, QStringLiteral("device-a-")));
    ASSERT_NO_FATAL_FAILURE(startDevice(b, user, QStringLiteral("device-b-")));

    const QString title = QStringLiteral("Mend the fence d4");
    ASSERT_TRUE(a.call({ { "cmd", "type" }, { "title", title } }).value(QStringLiteral("ok")).toBool());
    const QString id = settledTask(a, { { "title", title } }).value(QStringLiteral("todoIndexId")).toString();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(a.call({ { "cmd", "open" }, { "id", id } }).value(QStringLiteral("ok")).toBool());
    const QJsonObject opened = a.waitFor({ { "cmd", "detail" } },
        [&](const QJsonObject &d) { return d.value(QStringLiteral("title")).toString() == title; });
    ASSERT_EQ(opened.value(QStringLiteral("title")).toString(), title)
        << text(opened) << qPrintable(a.logTail());
    ASSERT_TRUE(holdsText(waitShown(b, title).value(QStringLiteral("shown")), title))
        << qPrintable(b.logTail());

    const QString edited = QStringLiteral("Mend the fence d4 before rain");
    ASSERT_TRUE(b.call({ { "cmd", "retitle" }, { "id", id }, { "to", edited } })
                    .value(QStringLiteral("ok"))
                    .toBool());
    const QJsonObject refreshed = a.waitFor({ { "cmd", "detail" } },
        [&](const QJsonObject &d) { return d.value(QStringLiteral("title")).toString() == edited; });
    EXPECT_EQ(refreshed.value(QStringLiteral("title")).toString(), edited)
        << "the open detail kept the old title: " << text(refreshed) << qPrintable(a.logTail());

    const QString note = QStringLiteral("posts at the gate");
    ASSERT_TRUE(a.call({ { "cmd", "typeContent" }, { "text", note } }).value(QStringLiteral("ok")).toBool());
    const QJsonObject onB = b.waitFor({ { "cmd", "task" }, { "id", id } },
        [&](const QJsonObject &t) { return t.value(QStringLiteral("content")).toString().contains(note); });
    EXPECT_TRUE(onB.value(QStringLiteral("content")).toString().contains(note))
        << text(onB) << qPrintable(b.logTail());
    EXPECT_EQ(onB.value(QStringLiteral("title")).toString(), edited) << text(onB);
    const QJsonObject storedA = settledTask(a, { { "id", id } });
    const QJsonObject storedB = settledTask(b, { { "id", id } });
    EXPECT_EQ(storedA.value(QStringLiteral("title")).toString(), edited) << text(storedA);
    EXPECT_EQ(storedA.value(QStringLiteral("serverRev")), storedB.value(QStringLiteral("serverRev")))
        << text(storedA) << text(storedB);

    // Deleted on the other device while this one was starved of the processor past the server's
    // ping timeout (as on a busy machine), so that the server dropped its live connection and the
    // deletion was announced while it was away: once it runs again and is back, the open task is
    // shown as lying in the trash (as the trash page opens it), no longer as a live task.
    const QJsonObject sockets = control(QStringLiteral("/__test/socket/state"), { { "userId", user.first } });
    const QTemporaryDir thaw;
    const QString thawFile = thaw.filePath(QStringLiteral("thaw"));
    ASSERT_TRUE(a.call({ { "cmd", "freeze" }, { "until", thawFile } }).value(QStringLiteral("ok")).toBool());
    const QJsonObject dropped = control(QStringLiteral("/__test/socket/state"),
        { { "userId", user.first }, { "disconnects", sockets.value(QStringLiteral("disconnects")).toInt() + 1 } });
    ASSERT_GT(dropped.value(QStringLiteral("disconnects")).toInt(), sockets.value(QStringLiteral("disconnects")).toInt())
        << text(dropped);
    ASSERT_TRUE(b.call({ { "cmd", "delete" }, { "id", id } }).value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(settledTask(b, { { "id", id } }).value(QStringLiteral("syncState")).toInt(), -2);
    QFile(thawFile).open(QIODevice::WriteOnly);
    const QJsonObject trashed = a.waitFor({ { "cmd", "detail" } },
        [&](const QJsonObject &d) { return d.value(QStringLiteral("syncState")).toInt() == -2; });
    EXPECT_EQ(trashed.value(QStringLiteral("syncState")).toInt(), -2)
        << "the open detail missed the deletion: " << text(trashed) << qPrintable(a.logTail());
}

// How a membership ends: the owner removes the member, or the member leaves.
class SharedCategoryConvergenceTest : public DeviceConvergenceTest, public ::testing::WithParamInterface<bool>
{
};

// A user shares a category and another joins it by its invite code: the category appears in the
// member's tree, a task the owner adds in it shows in the member's list, the member's edit shows
// in the owner's list; made a viewer, the member can no longer change the task; once the owner
// removes the member (or the member leaves) the category leaves the member's tree with its task
// while the owner keeps both.
TEST_P(SharedCategoryConvergenceTest, TwoUsersSharingACategoryConverge)
{
    const bool memberLeaves = GetParam();
    const auto owner = serverUser();
    const auto member = serverUser();
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(startDevice(a, owner, QStringLiteral("owner-")));
    ASSERT_NO_FATAL_FAILURE(startDevice(b, member, QStringLiteral("member-")));

    const QString categoryTitle = QStringLiteral("Boat trip r4");
    const QString categoryId = a.call({ { "cmd", "addCategory" }, { "title", categoryTitle } })
                                   .value(QStringLiteral("id"))
                                   .toString();
    ASSERT_FALSE(categoryId.isEmpty());
    const QJsonObject uploaded = a.waitFor({ { "cmd", "category" }, { "id", categoryId } },
        [](const QJsonObject &c) { return c.value(QStringLiteral("syncState")).toInt() == 100; });
    ASSERT_EQ(uploaded.value(QStringLiteral("syncState")).toInt(), 100)
        << text(uploaded) << qPrintable(a.logTail());
    // The server makes the uploaded root a shared category with its owner and an invite code.
    const QString invite = QStringLiteral("boat-") + QString::number(uniqueUserId());
    control(QStringLiteral("/__test/category"),
        { { "categoryId", categoryId }, { "ownerId", owner.first }, { "inviteCode", invite },
            { "members", QJsonObject { { QString::number(owner.first), "owner" } } } });

    EXPECT_EQ(
        a.call({ { "cmd", "inviteCode" }, { "id", categoryId } }).value(QStringLiteral("code")).toString(),
        invite);
    const QJsonObject joined = b.call({ { "cmd", "join" }, { "code", invite } });
    ASSERT_TRUE(joined.value(QStringLiteral("ok")).toBool()) << text(joined);
    EXPECT_EQ(joined.value(QStringLiteral("categoryId")).toString(), categoryId);
    const QJsonObject treeB = b.waitFor(stateCommand(),
        [&](const QJsonObject &s) { return holdsText(s.value(QStringLiteral("tree")), categoryTitle); });
    EXPECT_TRUE(holdsText(treeB.value(QStringLiteral("tree")), categoryTitle))
        << "the member's tree: " << text(treeB) << qPrintable(b.logTail());

    // The owner's device learns of the new member by the live connection: the category moves
    // under "我共享的" there, and the member sees it under "共享给我".
    const QJsonObject sectionCommand { { "cmd", "section" }, { "id", categoryId } };
    EXPECT_EQ(a.waitFor(sectionCommand,
                   [](const QJsonObject &s) {
                       return s.value(QStringLiteral("section")).toString() == QLatin1StringView("mine");
                   })
                  .value(QStringLiteral("section"))
                  .toString(),
        QStringLiteral("mine"))
        << qPrintable(a.logTail());
    EXPECT_EQ(b.call(sectionCommand).value(QStringLiteral("section")).toString(), QStringLiteral("toMe"));

    const QString task = QStringLiteral("Book the boat q3");
    const QString taskId = a.call({ { "cmd", "addTaskIn" }, { "category", categoryId }, { "title", task } })
                               .value(QStringLiteral("id"))
                               .toString();
    ASSERT_FALSE(taskId.isEmpty());
    const QJsonObject onB = waitShown(b, task);
    EXPECT_TRUE(holdsText(onB.value(QStringLiteral("shown")), task))
        << "the member's list: " << text(onB) << qPrintable(b.logTail());

    const QString edited = QStringLiteral("Book the boat q3 for nine");
    ASSERT_TRUE(
        b.waitFor({ { "cmd", "task" }, { "id", taskId } }, [](const QJsonObject &t) { return !t.isEmpty(); })
            .value(QStringLiteral("title"))
            .toString()
        == task);
    const QJsonObject retitled = b.call({ { "cmd", "retitle" }, { "id", taskId }, { "to", edited } });
    ASSERT_TRUE(retitled.value(QStringLiteral("ok")).toBool()) << text(retitled) << qPrintable(b.logTail());
    const QJsonObject onA = waitShown(a, edited);
    EXPECT_TRUE(holdsText(onA.value(QStringLiteral("shown")), edited))
        << "the owner's list: " << text(onA) << qPrintable(a.logTail());

    // The owner makes the member a viewer: the member's device learns it by the live connection
    // and from then on keeps the task as it is.
    const QJsonObject demoted
        = a.call({ { "cmd", "role" }, { "id", categoryId }, { "userId", member.first } });
    ASSERT_TRUE(demoted.value(QStringLiteral("ok")).toBool()) << text(demoted);
    const QJsonObject viewer
        = b.waitFor({ { "cmd", "member" }, { "id", categoryId }, { "userId", member.first } },
            [](const QJsonObject &m) { return m.value(QStringLiteral("canWrite")).toInt(1) == 0; });
    ASSERT_EQ(viewer.value(QStringLiteral("canWrite")).toInt(1), 0)
        << text(viewer) << qPrintable(b.logTail());
    b.call({ { "cmd", "retitle" }, { "id", taskId }, { "to", QStringLiteral("not allowed") } });
    const QJsonObject kept = settledTask(b, { { "id", taskId } });
    EXPECT_EQ(kept.value(QStringLiteral("title")).toString(), edited) << text(kept);

    PeerProcess &ending = memberLeaves ? b : a;
    const QJsonObject removed
        = ending.call({ { "cmd", "quit" }, { "id", categoryId }, { "userId", member.first } });
    ASSERT_TRUE(removed.value(QStringLiteral("ok")).toBool()) << text(removed);
    // Only a member whom the owner removed is told so, by a notice that may come a little after
    // the clean-up.
    const QString notice = QStringLiteral("您已被创建者从『") + categoryTitle
        + QStringLiteral("』移出共享清单，已为您清理本地数据。");
    const QJsonObject afterB = b.waitFor(stateCommand(), [&](const QJsonObject &s) {
        return !holdsText(s.value(QStringLiteral("tree")), categoryTitle)
            && !holdsText(s.value(QStringLiteral("shown")), edited)
            && (memberLeaves || holdsText(s.value(QStringLiteral("labels")), notice));
    });
    EXPECT_FALSE(holdsText(afterB.value(QStringLiteral("tree")), categoryTitle))
        << "the former member still has the category: " << text(afterB) << qPrintable(b.logTail());
    EXPECT_FALSE(holdsText(afterB.value(QStringLiteral("shown")), edited)) << text(afterB);
    EXPECT_TRUE(b.call({ { "cmd", "category" }, { "id", categoryId } }).isEmpty());
    EXPECT_EQ(holdsText(afterB.value(QStringLiteral("labels")), notice), !memberLeaves) << text(afterB);
    // The owner keeps the category and the member's edit.
    EXPECT_EQ(
        a.call({ { "cmd", "category" }, { "id", categoryId } }).value(QStringLiteral("title")).toString(),
        categoryTitle);
    EXPECT_TRUE(holdsText(a.call(stateCommand()).value(QStringLiteral("shown")), edited));
}

INSTANTIATE_TEST_SUITE_P(HowTheMembershipEnds, SharedCategoryConvergenceTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) {
        return std::string(info.param ? "MemberLeaves" : "OwnerRemovesMember");
    });

} // namespace
