// One device of a user for the convergence tests: the application's window started in a process
// of its own (its own profile, settings, token file and database), offscreen, signed in to the
// local test server as a given user, so its live connection, downloads and lists run as they do
// for a user. A test drives it with one JSON command per line on standard input and reads one
// JSON answer per line on standard output (see PeerProcess.h).

#include "ApplicationStart.h"
#include "common/TestEnvironment.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryOperations.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/SharedCategoryUsecase.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/lists/TaskListModel.h"
#include "core/me/WelcomeState.h"
#include "core/net/ApiConfig.h"
#include "core/net/SocketIOHelper.h"
#include "core/sync/UnsentChanges.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/GenerateUtil.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/RichDetailPage.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/SideCategorySection.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/CheckUtil.h"
#include "ui/toolkit/TreeWidget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using tarnwick::ApplicationStart;
using tarnwick::globalProviderContainer;

namespace {

QPointer<tarnwick::MainWindow> g_peerWindow;
qint64 g_peerUserId = 0;

void answerLine(const QJsonObject &answer)
{
    const QByteArray line = QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

template <typename T> T *shownIn(const QWidget *root, const QString &name = {})
{
    for (T *w : root->findChildren<T *>(name)) {
        if (w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// The task titles the workspace's list shows now, in order.
QJsonArray shownTitles()
{
    QJsonArray titles;
    tarnwick::TaskListWidget *list = g_peerWindow ? shownIn<tarnwick::TaskListWidget>(g_peerWindow) : nullptr;
    if (!list) {
        return titles;
    }
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (const tarnwick::TodoWithCategory *task = list->model()->taskAt(row)) {
            titles.append(task->todo.title);
        }
    }
    return titles;
}

// The tag titles of each task the list shows, by task title.
QJsonObject shownTags()
{
    QJsonObject tags;
    tarnwick::TaskListWidget *list = g_peerWindow ? shownIn<tarnwick::TaskListWidget>(g_peerWindow) : nullptr;
    for (int row = 0; list && row < list->model()->rowCount(); ++row) {
        if (const tarnwick::TodoWithCategory *task = list->model()->taskAt(row)) {
            QJsonArray titles;
            for (const tarnwick::Tag &tag : task->tagList.value_or(QList<tarnwick::Tag> {})) {
                titles.append(tag.title);
            }
            tags.insert(task->todo.title, titles);
        }
    }
    return tags;
}

// The texts of the side panel's category trees ("分类", "我共享的", "共享给我").
QJsonArray treeTexts()
{
    QJsonArray texts;
    if (!g_peerWindow) {
        return texts;
    }
    for (auto *section : g_peerWindow->findChildren<tarnwick::SideCategorySection *>()) {
        for (QLabel *label : section->findChildren<QLabel *>()) {
            if (!label->text().isEmpty() && !label->isHidden()) {
                texts.append(label->text());
            }
        }
    }
    return texts;
}

// The texts of every label the window shows now (pages, dialogs, toasts).
QJsonArray shownLabels()
{
    QJsonArray texts;
    if (!g_peerWindow) {
        return texts;
    }
    for (QLabel *label : g_peerWindow->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

// Types `title` into the entry panel opened by the list's add button and sends it, as a user does.
bool typeTask(const QString &title)
{
    auto *add = g_peerWindow ? shownIn<QToolButton>(g_peerWindow, QStringLiteral("listAdd")) : nullptr;
    if (!add) {
        return false;
    }
    add->click();
    tarnwick::MyInputWidget *panel = nullptr;
    if (!tarnwick::test::processEventsUntil(
            [&] { return (panel = shownIn<tarnwick::MyInputWidget>(g_peerWindow)) != nullptr; })) {
        return false;
    }
    QTest::keyClicks(panel->titleField(), title);
    // "#" words may turn into tags as they are typed: the plain title is what must be there.
    const QString plain = title.section(QLatin1Char('#'), 0, 0).trimmed();
    if (!tarnwick::test::processEventsUntil(
            [&] { return panel->titleField()->toPlainText().contains(plain); })) {
        return false;
    }
    panel->sendButton()->click();
    return true;
}

QCoro::Task<std::optional<tarnwick::Todo>> ownTaskTitled(QString title)
{
    tarnwick::CoreDataQueryDTO query { .userId = g_peerUserId };
    QCoro::Task<QList<tarnwick::Todo>> reading = tarnwick::CoreDataDao::instance().queryCoreDataList(query);
    const QList<tarnwick::Todo> all = co_await reading;
    for (const tarnwick::Todo &t : all) {
        if (t.title == title) {
            co_return t;
        }
    }
    co_return std::nullopt;
}

QJsonObject taskJson(const std::optional<tarnwick::Todo> &task)
{
    if (!task) {
        return {};
    }
    return QJsonObject { { "todoIndexId", task->todoIndexId }, { "title", task->title },
        { "syncState", task->syncState }, { "categoryIndexId", task->categoryIndexId },
        { "serverRev", task->serverRev }, { "userId", task->userId }, { "content", task->content } };
}

QCoro::Task<QJsonObject> runPeerCommand(QJsonObject command)
{
    const QString name = command.value(QStringLiteral("cmd")).toString();
    const QString title = command.value(QStringLiteral("title")).toString();
    const QString id = command.value(QStringLiteral("id")).toString();
    tarnwick::ProviderContainer &c = globalProviderContainer();
    if (name == QLatin1StringView("state")) {
        const bool workspace = g_peerWindow && shownIn<tarnwick::IndexPage>(g_peerWindow)
            && shownIn<tarnwick::TaskListWidget>(g_peerWindow);
        QCoro::Task<bool> asking = tarnwick::UnsentChanges::any(g_peerUserId);
        const bool pending = co_await asking;
        co_return QJsonObject { { "workspace", workspace },
            { "connected", tarnwick::SocketIOHelper::instance().isConnected() }, { "pending", pending },
            { "saving", tarnwick::DetailFieldSaver::instance().busy() },
            { "shown", shownTitles() }, { "tree", treeTexts() }, { "labels", shownLabels() },
            { "tags", shownTags() } };
    }
    if (name == QLatin1StringView("type")) {
        co_return QJsonObject { { "ok", typeTask(title) } };
    }
    if (name == QLatin1StringView("task")) {
        // A task by id as this device stores it, or by title among the user's own.
        // Each awaited task is named first: g++ 12 mishandles temporaries that live across a
        // co_await (in a conditional expression or an argument).
        QCoro::Task<std::optional<tarnwick::Todo>> reading = id.isEmpty()
            ? ownTaskTitled(title)
            : tarnwick::CoreDataDao::instance().queryCoreDataWithIndexId(id);
        const std::optional<tarnwick::Todo> task = co_await reading;
        co_return taskJson(task);
    }
    if (name == QLatin1StringView("retitle") || name == QLatin1StringView("delete")) {
        QCoro::Task<std::optional<tarnwick::Todo>> reading
            = tarnwick::CoreDataDao::instance().queryCoreDataWithIndexId(id);
        const std::optional<tarnwick::Todo> task = co_await reading;
        if (!task) {
            co_return QJsonObject { { "ok", false } };
        }
        tarnwick::CoreDataOperations &ops = c.read(tarnwick::coreDataOperationsProvider);
        if (name == QLatin1StringView("retitle")) {
            const tarnwick::Todo edited
                = task->copyWith({ .title = command.value(QStringLiteral("to")).toString() });
            QCoro::Task<void> updating = ops.update(edited);
            co_await updating;
        } else {
            QCoro::Task<void> deleting = ops.deleteTodo(*task);
            co_await deleting;
        }
        co_return QJsonObject { { "ok", true } };
    }
    if (name == QLatin1StringView("addCategory")) {
        tarnwick::CategoryEntity category;
        category.categoryIndexId = tarnwick::GenerateUtil::generateIndexId();
        category.title = title;
        category.userId = g_peerUserId;
        category.ownerId = g_peerUserId;
        QCoro::Task<void> adding = c.read(tarnwick::categoryOperationsProvider).add(category);
        co_await adding;
        const QString categoryId = category.categoryIndexId;
        co_return QJsonObject { { "id", categoryId } };
    }
    if (name == QLatin1StringView("addTaskIn")) {
        tarnwick::Todo task;
        task.title = title;
        task.type = 1;
        task.userId = g_peerUserId;
        task.categoryIndexId = command.value(QStringLiteral("category")).toString();
        QCoro::Task<QString> adding
            = c.read(tarnwick::coreDataOperationsProvider).insertWithTagStringList(task, {});
        const QString newId = co_await adding;
        co_return QJsonObject { { "id", newId } };
    }
    if (name == QLatin1StringView("category")) {
        QCoro::Task<std::optional<tarnwick::CategoryEntity>> reading
            = tarnwick::CategoryDao::instance().getCategoryWithIndexId(id);
        const std::optional<tarnwick::CategoryEntity> category = co_await reading;
        co_return category
            ? QJsonObject { { "title", category->title }, { "syncState", category->syncState } }
            : QJsonObject {};
    }
    if (name == QLatin1StringView("deleteCategory")) {
        // As the category's menu does: the category, those below it and their tasks.
        QCoro::Task<std::optional<tarnwick::CategoryEntity>> reading
            = tarnwick::CategoryDao::instance().getCategoryWithIndexId(id);
        const std::optional<tarnwick::CategoryEntity> category = co_await reading;
        if (!category) {
            co_return QJsonObject { { "ok", false } };
        }
        QCoro::Task<void> deleting
            = c.read(tarnwick::categoryOperationsProvider).queryAndDeleteWithSubAndTodo(*category);
        co_await deleting;
        co_return QJsonObject { { "ok", true } };
    }
    if (name == QLatin1StringView("inviteCode")) {
        QCoro::Task<std::optional<QString>> asking
            = c.read(tarnwick::sharedCategoryUsecaseProvider).getInviteCode(id);
        const std::optional<QString> code = co_await asking;
        co_return QJsonObject { { "code", code.value_or(QString()) } };
    }
    if (name == QLatin1StringView("join")) {
        QCoro::Task<tarnwick::JoinCategoryOutcome> joining
            = c.read(tarnwick::sharedCategoryUsecaseProvider)
                  .joinByCode(command.value(QStringLiteral("code")).toString());
        const tarnwick::JoinCategoryOutcome outcome = co_await joining;
        co_return QJsonObject { { "ok", outcome.isSuccess() },
            { "categoryId", outcome.result ? outcome.result->categoryId : QString() },
            { "message", outcome.message.value_or(QString()) } };
    }
    if (name == QLatin1StringView("quit")) {
        QCoro::Task<tarnwick::QuitCategoryOutcome> quitting
            = c.read(tarnwick::sharedCategoryUsecaseProvider)
                  .quit(command.value(QStringLiteral("userId")).toInteger(), id);
        const tarnwick::QuitCategoryOutcome outcome = co_await quitting;
        co_return QJsonObject { { "ok", outcome.done }, { "message", outcome.message } };
    }
    if (name == QLatin1StringView("open")) {
        // As a row does: the item kind, then the item on top of the detail stack.
        c.read(tarnwick::currentDetailTypeProvider).set(1);
        c.read(tarnwick::currentTodoIndexIdProvider).setCurrentTodoIndexId(id);
        co_return QJsonObject { { "ok", true } };
    }
    if (name == QLatin1StringView("detail")) {
        tarnwick::RichDetailPage *page
            = g_peerWindow ? shownIn<tarnwick::RichDetailPage>(g_peerWindow) : nullptr;
        if (!page || !page->item()) {
            co_return QJsonObject {};
        }
        co_return QJsonObject { { "id", page->item()->todo.todoIndexId },
            { "title", page->titleEdit()->text() }, { "content", page->contentEdit()->toPlainText() },
            { "syncState", page->item()->todo.syncState } };
    }
    if (name == QLatin1StringView("typeContent")) {
        // Typed at the end of the open item's description, as a user does.
        tarnwick::RichDetailPage *page
            = g_peerWindow ? shownIn<tarnwick::RichDetailPage>(g_peerWindow) : nullptr;
        if (!page) {
            co_return QJsonObject { { "ok", false } };
        }
        page->contentEdit()->setFocus();
        page->contentEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(page->contentEdit(), command.value(QStringLiteral("text")).toString());
        co_return QJsonObject { { "ok", true } };
    }
    if (name == QLatin1StringView("freeze")) {
        // Right after this answer the device stops running, as on a machine too busy to give it
        // the processor, until the file `until` exists (at most a minute).
        const QString until = command.value(QStringLiteral("until")).toString();
        QTimer::singleShot(0, [until] {
            QElapsedTimer frozen;
            frozen.start();
            while (!QFile::exists(until) && frozen.elapsed() < 60000) {
                QThread::msleep(20);
            }
        });
        co_return QJsonObject { { "ok", !until.isEmpty() } };
    }
    if (name == QLatin1StringView("section")) {
        // Which tree of the side panel holds the category: "personal", "mine" (我共享的), "toMe"
        // (共享给我), or "" when none does.
        const std::pair<QString, QString> keys[] = { { QString(), QStringLiteral("personal") },
            { tarnwick::SideCategorySection::kMySharedRoot, QStringLiteral("mine") },
            { tarnwick::SideCategorySection::kSharedToMeRoot, QStringLiteral("toMe") } };
        QString found;
        for (auto *section : g_peerWindow ? g_peerWindow->findChildren<tarnwick::SideCategorySection *>()
                                          : QList<tarnwick::SideCategorySection *> {}) {
            for (const auto &[key, label] : keys) {
                tarnwick::TreeWidget *tree = section->tree(key);
                if (tree && tree->node(id)) {
                    found = label;
                }
            }
        }
        co_return QJsonObject { { "section", found } };
    }
    if (name == QLatin1StringView("member")) {
        QCoro::Task<std::optional<tarnwick::CategoryMember>> reading
            = tarnwick::CategoryMemberDao::instance().queryOne(
                id, command.value(QStringLiteral("userId")).toInteger());
        const std::optional<tarnwick::CategoryMember> row = co_await reading;
        co_return row ? QJsonObject { { "state", row->state }, { "canWrite", row->canWrite } }
                      : QJsonObject {};
    }
    if (name == QLatin1StringView("role")) {
        QCoro::Task<void> changing = c.read(tarnwick::sharedCategoryUsecaseProvider)
                                         .updateMemberRole(tarnwick::SharedCategoryMemberRole::viewer, id,
                                             command.value(QStringLiteral("userId")).toInteger());
        co_await changing;
        co_return QJsonObject { { "ok", true } };
    }
    co_return QJsonObject { { "error", QStringLiteral("unknown command ") + name } };
}

// Commands run one at a time, in the order they came.
QCoro::Task<void> runPeerCommands(QList<QJsonObject> *queue, bool *running)
{
    *running = true;
    while (!queue->isEmpty()) {
        const QJsonObject command = queue->takeFirst();
        QJsonObject answer;
        try {
            QCoro::Task<QJsonObject> running = runPeerCommand(command);
            answer = co_await running;
        } catch (const std::exception &e) {
            answer = QJsonObject { { "error", QString::fromUtf8(e.what()) } };
        }
        // The test matches answers to its commands by this number.
        if (command.contains(QStringLiteral("seq"))) {
            answer.insert(QStringLiteral("seq"), command.value(QStringLiteral("seq")));
        }
        answerLine(answer);
    }
    *running = false;
}

} // namespace

int main(int argc, char **argv)
{
    tarnwick::test::prepareProcessEnvironment();
    QApplication app(argc, argv);
    ApplicationStart::prepare();

    QCommandLineParser parser;
    parser.addOptions({ { "server", "test server address", "url" }, { "user", "user id", "id" },
        { "token", "the user's token", "token" }, { "device", "device id", "id" } });
    parser.process(app);
    g_peerUserId = parser.value(QStringLiteral("user")).toLongLong();

    tarnwick::ApiConfig config;
    config.baseUrl = QUrl(parser.value(QStringLiteral("server")));
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    config.storagePublicUrl
        = QUrl(parser.value(QStringLiteral("server")) + QStringLiteral("/cos/test-bucket"));
    tarnwick::ApiConfig::setCurrent(config);

    // A returning, signed-in profile: the welcome pages and the server's start dialogs seen, the
    // user and token stored (the token store moves a token left in the settings into its file).
    QCoro::waitFor(tarnwick::SpUtil::init());
    for (int n = 1; n <= 8; ++n) {
        QCoro::waitFor(tarnwick::SpUtil::putBool(tarnwick::WelcomeState::key(n), true));
    }
    QCoro::waitFor(tarnwick::SpUtil::putInt(tarnwick::CheckUtil::kJumpVersion, 90909));
    QCoro::waitFor(tarnwick::SpUtil::putInt(tarnwick::CheckUtil::kLaunchDialogId, 1));
    QCoro::waitFor(
        tarnwick::SpUtil::putString(QStringLiteral("device_id"), parser.value(QStringLiteral("device"))));
    QCoro::waitFor(tarnwick::SpUtil::putInt(QStringLiteral("userId"), g_peerUserId));
    QCoro::waitFor(
        tarnwick::SpUtil::putString(QStringLiteral("token"), parser.value(QStringLiteral("token"))));
    // The list shows every task, whatever its category.
    QCoro::waitFor(tarnwick::SpUtil::putInt(tarnwick::CurrentShowWhatNotifier::kKey, 0));
    // A lost connection is tried again soon, not after the user-facing five seconds.
    tarnwick::SocketIOHelper::instance().socketOptions().reconnectionDelayMs = 200;

    const ApplicationStart::Started started = ApplicationStart::start(false);
    g_peerWindow = started.window;
    if (g_peerWindow) {
        g_peerWindow->resize(1200, 800);
    }

    QList<QJsonObject> queue;
    bool running = false;
    QByteArray buffer;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // The test is gone: so is this device.
            std::fflush(stdout);
            std::_Exit(0);
        }
        buffer.append(chunk, n);
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            queue.append(QJsonDocument::fromJson(buffer.left(end)).object());
            buffer.remove(0, end + 1);
        }
        if (!running) {
            runPeerCommands(&queue, &running);
        }
    });
    answerLine(QJsonObject { { "started", started.databaseOpened } });
    app.exec();
    std::fflush(stdout);
    std::_Exit(0);
}
