/*
 * Makes seeded pseudo-random edits to one user's local records, as a person using the app might.
 * step() draws a weighted action; the other public-style entry points carry out a specific edit on
 * records the caller names or on ones drawn here. The SQL in this code only reads, to find the
 * rows to act on, while changes go through the service singletons, so they take the same path as
 * the app's own edits. Actions share the random generator, the user id and a counter that numbers
 * ids and titles, and they report what they do through note(). An action that finds no suitable
 * row returns without changing anything, so callers must not count on an edit per call.
 */
#include "DeviceScript.h"

#include "core/base/Clock.h"
#include "core/base/FakeClock.h"
#include "core/categories/CategoryService.h"
#include "core/categories/CoreDataTemplateService.h"
#include "core/categories/TagService.h"
#include "core/categories/TodoTagService.h"
#include "core/db/DBHelper.h"
#include "core/focus/TomatoService.h"
#include "core/model/CategoryEntity.h"
#include "core/model/CoreDataTemplate.h"
#include "core/model/Summary.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/model/Tomato.h"
#include "core/model/Trob.h"
#include "core/schedule/SummaryService.h"
#include "core/schedule/WeekSummaryRange.h"
#include "core/tasks/CoreDataService.h"
#include "core/trob/TrobService.h"

#include <QSet>

namespace tarnwick::syncharness {

namespace {
// The rows of `sql`, decoded as records of type R.
template <typename R> QCoro::Task<QList<R>> scriptRows(QString sql, QList<FieldValue> args)
{
    // Runs the query on the database the services share through DBHelper, so it sees what earlier
    // steps stored. `args` must match the placeholders in `sql` in number and order. No matching
    // rows gives an empty list.
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    const ResultSet rows = co_await db->rawQuery(sql, args);
    QList<R> out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        out.append(R::fromJson(rows.rowMap(i)));
    }
    co_return out;
}

// The user's rows of `table` that are neither deleted nor sample data (and meet `extra`).
QString liveRowsSql(const QString &table, const QString &extra)
{
    // `table` is pasted into the text because a table name cannot be a bound parameter, so it must
    // be a fixed name from this code. The user id takes the first placeholder.
    QString sql
        = QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND syncState NOT IN (-1, -2)").arg(table);
    // `extra` is joined with AND, so a condition containing OR needs its own parentheses. It is
    // added after arg() has run, so a percent sign in it is left alone.
    if (!extra.isEmpty()) {
        sql += QStringLiteral(" AND ") + extra;
    }
    // The fixed order matters because callers pick rows by a random index: without it the same
    // draw could land on a different row in a repeated run.
    return sql + QStringLiteral(" ORDER BY id");
}
// Binds the user id alone, so `extra` must not contain a placeholder; a query with more values
// goes to scriptRows() directly, as in liveCategory(). The strings are taken by value because a
// coroutine can outlive the temporaries its caller passes.
template <typename R> QCoro::Task<QList<R>> liveRows(QString table, qint64 userId, QString extra = QString())
{
    const QString sql = liveRowsSql(table, extra);
    const QList<FieldValue> args { userId };
    QCoro::Task<QList<R>> rows = scriptRows<R>(sql, args);
    co_return co_await std::move(rows);
}

// Goes through Clock, so record times follow the fake clock that step() advances when one is
// installed.
qint64 nowMs()
{
    return Clock::instance().nowMs();
}

// Must stay non-empty, since colours are fetched with at() on a random index below its size.
const QStringList kScriptColors { QStringLiteral("#ff6b6b"), QStringLiteral("#4dabf7"),
    QStringLiteral("#51cf66"), QStringLiteral("#fcc419") };
} // namespace

// The seed fixes the sequence of m_random, which newId() draws from, so two scripts given the same
// seed draw the same numbers.
DeviceScript::DeviceScript(quint64 seed, qint64 userId)
    : m_random(seed)
    , m_userId(userId)
{
}

QString DeviceScript::newId(const char *prefix)
{
    const QString id
        = QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix)).arg(m_random() % 1000000000).arg(++m_counter);
    m_made.insert(id);
    return id;
}

QCoro::Task<void> DeviceScript::step()
{
    // Only a fake clock can be moved; with another clock the cast gives null and time runs on by
    // itself. The added 1 makes sure time moves forward even when the draw is 0, so edits in
    // successive steps do not share one timestamp.
    if (auto *fake = dynamic_cast<FakeClock *>(&Clock::instance())) {
        fake->advance(1 + below(3000));
    }
    // Tasks and categories are what users touch most; every type gets its share.
    static const int kWeights[] = { 14, 26, 8, 12, 8, 8, 8, 6, 6, 4 };
    // The ten weights add up to 100, matching the range of the draw, so a weight reads as a
    // percentage. Each pass subtracts a weight until the rest falls inside the next one: a draw of
    // 45 becomes 31, then 5, which is below 8, so kind 2, a tag action, runs. Changing one weight
    // means adjusting another to keep the sum.
    int pick = below(100);
    int kind = 0;
    // The bound of 9 keeps the index inside the array and leaves the last entry to the default
    // case, which draws 96 to 99 reach.
    while (kind < 9 && pick >= kWeights[kind]) {
        pick -= kWeights[kind];
        ++kind;
    }
    switch (kind) {
    case 0:
        co_await category();
        break;
    case 1:
        co_await task();
        break;
    case 2:
        co_await tag();
        break;
    case 3:
        co_await link();
        break;
    case 4:
        co_await keyTask();
        break;
    case 5:
        co_await summary();
        break;
    case 6:
        co_await templateRecord();
        break;
    case 7:
        co_await focus();
        break;
    case 8:
        co_await assign();
        break;
    default:
        co_await reviveTag();
        break;
    }
}

// Touches one existing task, by assignment or by a new title, and creates or deletes none. Trashed
// tasks are kept out of the retitling by the deleteTime condition.
QCoro::Task<void> DeviceScript::taskEdit()
{
    if (chance(60)) {
        co_await assign();
        co_return;
    }
    const QList<Todo> live
        = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId, QStringLiteral("deleteTime = 0"));
    if (live.isEmpty()) {
        co_return;
    }
    Todo t = live.at(below(live.size()));
    // The counter gives a title this script has not used before, so the update carries a real
    // change.
    t.title = QStringLiteral("插 %1").arg(++m_counter);
    note(QStringLiteral("retitle task"), t.todoIndexId);
    co_await CoreDataService::instance().update(t);
}

// Stores a plain task and hands back its id for later calls such as moveTask() or trashTask(). The
// category id is used as given, without checking that the category exists. newId() has to run
// before the title is built, because the title shows the counter it has just raised.
QCoro::Task<QString> DeviceScript::taskIn(QString categoryId)
{
    Todo t;
    t.todoIndexId = newId("todo");
    t.title = QStringLiteral("共享待办 %1").arg(m_counter);
    t.categoryIndexId = categoryId;
    t.userId = m_userId;
    t.ownerId = m_userId;
    t.generateTime = nowMs();
    note(QStringLiteral("create task in '%1'").arg(categoryId), t.todoIndexId);
    co_await CoreDataService::instance().insert(t);
    co_return t.todoIndexId;
}

// Stores a category with no parent set, so it sits at the top level, and returns its id for use
// with taskIn(), renameList() or deleteList().
QCoro::Task<QString> DeviceScript::list()
{
    const CategoryEntity c = newCategory(QStringLiteral("清单 %1"));
    note(QStringLiteral("create category under ''"), c.categoryIndexId);
    co_await CategoryService::instance().insert(c);
    co_return c.categoryIndexId;
}

// Stores a task together with one of each record that hangs on it: a sub-task, a tag link and a
// key-task mark. The order follows the references, so a row is inserted after the rows whose ids
// it holds. Starting with the counter at 10, the parent gets 11, the sub-task 12, the tag 13, the
// link 14 and the mark 15.
QCoro::Task<DeviceScript::TaskFamily> DeviceScript::taskFamily(QString categoryId)
{
    TaskFamily family;
    Todo parent;
    parent.todoIndexId = family.task = newId("todo");
    parent.title = QStringLiteral("带子待办 %1").arg(m_counter);
    parent.categoryIndexId = categoryId;
    // Set before the sub-task exists, so the parent is stored once with its final value and needs
    // no second update.
    parent.hasSubTodos = 1;
    parent.userId = m_userId;
    parent.ownerId = m_userId;
    parent.generateTime = nowMs();
    note(QStringLiteral("create task in '%1'").arg(categoryId), parent.todoIndexId);
    co_await CoreDataService::instance().insert(parent);
    // The copy gives the sub-task the parent's category, owner and creation time; the id, title,
    // parent and sub-task flag must then be replaced, or it would repeat the parent's identity.
    Todo sub = parent;
    sub.todoIndexId = family.subTask = newId("todo");
    sub.title = QStringLiteral("子待办 %1").arg(m_counter);
    sub.parentIndexId = parent.todoIndexId;
    sub.hasSubTodos = 0;
    note(QStringLiteral("create sub-task of '%1'").arg(parent.todoIndexId), sub.todoIndexId);
    co_await CoreDataService::instance().insert(sub);
    Tag tag;
    tag.tagIndexId = newId("tag");
    // The title contains the new id, so it does not clash with the title of another tag made by
    // this script.
    tag.title = QStringLiteral("标签 %1").arg(tag.tagIndexId);
    tag.color = kScriptColors.at(below(kScriptColors.size()));
    tag.userId = m_userId;
    note(QStringLiteral("create tag"), tag.tagIndexId);
    QCoro::Task<std::optional<Tag>> inserting = TagService::instance().insert(tag);
    const std::optional<Tag> stored = co_await inserting;
    // The tag as stored (a new tag gets its id there).
    family.tag = stored ? stored->tagIndexId : tag.tagIndexId;
    TodoTag link;
    link.todoTagIndexId = newId("link");
    link.todoIndexId = parent.todoIndexId;
    // Uses the id returned by the insert and not the one chosen above, since the two can differ
    // and the link has to point at the stored tag.
    link.tagIndexId = family.tag;
    link.userId = m_userId;
    note(QStringLiteral("link %1 to %2:").arg(link.todoIndexId, link.tagIndexId), link.todoTagIndexId);
    co_await TodoTagService::instance().insert(link);
    Trob mark;
    mark.trobIndexId = newId("trob");
    mark.todoIndexId = parent.todoIndexId;
    mark.trobType = 1;
    mark.startDate = Clock::instance().now().date().toString(Qt::ISODate);
    mark.userId = m_userId;
    note(QStringLiteral("mark key task %1:").arg(mark.todoIndexId), mark.trobIndexId);
    co_await TrobService::instance().insert(mark);
    co_return family;
}

// Reads the task afresh by id, so the update starts from its present fields and replaces only the
// title. When no task comes back, nothing is noted or written and the counter is not raised.
QCoro::Task<void> DeviceScript::retitleTask(QString todoId)
{
    QCoro::Task<std::optional<Todo>> reading = CoreDataService::instance().queryCoreDataWithIndexId(todoId);
    std::optional<Todo> t = co_await reading;
    if (!t) {
        co_return;
    }
    t->title = QStringLiteral("改 %1").arg(++m_counter);
    note(QStringLiteral("retitle task"), todoId);
    co_await CoreDataService::instance().update(*t);
}

// Passes the task as currently stored, still holding its old category, with the target given
// separately. The target is not checked here.
QCoro::Task<void> DeviceScript::moveTask(QString todoId, QString categoryId)
{
    QCoro::Task<std::optional<Todo>> reading = CoreDataService::instance().queryCoreDataWithIndexId(todoId);
    const std::optional<Todo> t = co_await reading;
    if (!t) {
        co_return;
    }
    note(QStringLiteral("move task to '%1'").arg(categoryId), todoId);
    co_await CoreDataService::instance().changeCategory(*t, categoryId);
}

// Makes the same deleteTodo() call as the trash action of task(); outright deletion goes through
// forceDelete() instead.
QCoro::Task<void> DeviceScript::trashTask(QString todoId)
{
    QCoro::Task<std::optional<Todo>> reading = CoreDataService::instance().queryCoreDataWithIndexId(todoId);
    const std::optional<Todo> t = co_await reading;
    if (!t) {
        co_return;
    }
    note(QStringLiteral("move to the trash"), todoId);
    co_await CoreDataService::instance().deleteTodo(*t, true, true, true);
}

namespace {
// Finds one category by id under the same conditions as liveRows(). It calls scriptRows() itself
// because there are two values to bind, the user id first and the category id second, in the order
// the placeholders appear. A category that is deleted, is sample data or belongs to another user
// gives nullopt, which makes renameList() and deleteList() do nothing.
QCoro::Task<std::optional<CategoryEntity>> liveCategory(qint64 userId, QString categoryId)
{
    const QString sql = liveRowsSql(QStringLiteral("Category"), QStringLiteral("categoryIndexId = ?"));
    const QList<FieldValue> args { userId, categoryId };
    QCoro::Task<QList<CategoryEntity>> reading = scriptRows<CategoryEntity>(sql, args);
    const QList<CategoryEntity> found = co_await reading;
    co_return found.isEmpty() ? std::nullopt : std::optional<CategoryEntity>(found.first());
}
} // namespace

QCoro::Task<void> DeviceScript::renameList(QString categoryId)
{
    QCoro::Task<std::optional<CategoryEntity>> reading = liveCategory(m_userId, categoryId);
    std::optional<CategoryEntity> c = co_await reading;
    if (!c) {
        co_return;
    }
    c->title = QStringLiteral("改名 %1").arg(++m_counter);
    note(QStringLiteral("rename category"), categoryId);
    co_await CategoryService::instance().update(*c);
}

// Safe to call twice for the same id as far as this method goes: once the category no longer
// counts as live, the lookup yields nothing and the call ends.
QCoro::Task<void> DeviceScript::deleteList(QString categoryId)
{
    QCoro::Task<std::optional<CategoryEntity>> reading = liveCategory(m_userId, categoryId);
    const std::optional<CategoryEntity> c = co_await reading;
    if (!c) {
        co_return;
    }
    note(QStringLiteral("delete category"), categoryId);
    co_await CategoryService::instance().queryAndDeleteWithSubAndTodo(*c);
}

// Unlike renameList(), picks the category itself from the user's live ones, whoever created it.
QCoro::Task<void> DeviceScript::renameCategory()
{
    const QList<CategoryEntity> live
        = co_await liveRows<CategoryEntity>(QStringLiteral("Category"), m_userId);
    if (live.isEmpty()) {
        co_return;
    }
    CategoryEntity c = live.at(below(live.size()));
    c.title = QStringLiteral("离线改名 %1").arg(++m_counter);
    note(QStringLiteral("rename category"), c.categoryIndexId);
    co_await CategoryService::instance().update(c);
}

// Only fills in the record; the caller sets a parent if it wants one and inserts it. `title` must
// contain %1, which receives the counter. newId() comes first so that the number in the title
// matches the one at the end of the id.
CategoryEntity DeviceScript::newCategory(const QString &title)
{
    CategoryEntity c;
    c.categoryIndexId = newId("cat");
    c.title = title.arg(m_counter);
    c.color = kScriptColors.at(below(kScriptColors.size()));
    c.userId = m_userId;
    c.ownerId = m_userId;
    return c;
}

// Adds three tasks and a category below `rootId`: a sub-list holding a task with a sub-task, plus
// a task directly in the root. This covers records at different depths of one tree. The sub-list
// is stored first because the first two tasks refer to it.
QCoro::Task<void> DeviceScript::sharedTree(QString rootId)
{
    CategoryEntity list = newCategory(QStringLiteral("共享子清单 %1"));
    list.parentIndexId = rootId;
    note(QStringLiteral("create category under '%1'").arg(rootId), list.categoryIndexId);
    co_await CategoryService::instance().insert(list);
    Todo parent;
    parent.todoIndexId = newId("todo");
    parent.title = QStringLiteral("共享待办 %1").arg(m_counter);
    parent.categoryIndexId = list.categoryIndexId;
    parent.hasSubTodos = 1;
    parent.userId = m_userId;
    parent.ownerId = m_userId;
    parent.generateTime = nowMs();
    note(QStringLiteral("create task in '%1'").arg(parent.categoryIndexId), parent.todoIndexId);
    co_await CoreDataService::instance().insert(parent);
    Todo sub = parent;
    sub.todoIndexId = newId("todo");
    sub.title = QStringLiteral("共享子待办 %1").arg(m_counter);
    sub.parentIndexId = parent.todoIndexId;
    sub.hasSubTodos = 0;
    note(QStringLiteral("create sub-task of '%1'").arg(parent.todoIndexId), sub.todoIndexId);
    co_await CoreDataService::instance().insert(sub);
    // Copied from the sub-task, so its parent id has to be cleared; otherwise this task would stay
    // a child of a task in another category. The sub-task flag is already 0 from the copy.
    Todo top = sub;
    top.todoIndexId = newId("todo");
    top.title = QStringLiteral("共享待办 %1").arg(m_counter);
    top.categoryIndexId = rootId;
    top.parentIndexId.clear();
    note(QStringLiteral("create task in '%1'").arg(rootId), top.todoIndexId);
    co_await CoreDataService::instance().insert(top);
}

// Stores a list, a list inside it and a task in the inner one, parents before children, then tries
// to move an existing task into the outer list. The result is a chain of new records that depend
// on one another, with an older record now pointing into it.
QCoro::Task<void> DeviceScript::newTree()
{
    const CategoryEntity list = newCategory(QStringLiteral("新清单 %1"));
    note(QStringLiteral("create category under ''"), list.categoryIndexId);
    co_await CategoryService::instance().insert(list);
    CategoryEntity sub = newCategory(QStringLiteral("新子清单 %1"));
    sub.parentIndexId = list.categoryIndexId;
    note(QStringLiteral("create category under '%1'").arg(list.categoryIndexId), sub.categoryIndexId);
    co_await CategoryService::instance().insert(sub);
    Todo t;
    t.todoIndexId = newId("todo");
    t.title = QStringLiteral("新树待办 %1").arg(m_counter);
    t.categoryIndexId = sub.categoryIndexId;
    t.userId = m_userId;
    t.ownerId = m_userId;
    t.generateTime = nowMs();
    note(QStringLiteral("create task in '%1'").arg(t.categoryIndexId), t.todoIndexId);
    co_await CoreDataService::instance().insert(t);
    // Read after the insert, so the new task can be among the candidates. If it is the one drawn,
    // no move is made and it stays in the inner list.
    const QList<Todo> live
        = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId, QStringLiteral("deleteTime = 0"));
    if (!live.isEmpty()) {
        const Todo moving = live.at(below(live.size()));
        if (moving.todoIndexId != t.todoIndexId) {
            note(QStringLiteral("task action 2 (category '%1') of").arg(list.categoryIndexId),
                moving.todoIndexId);
            co_await CoreDataService::instance().changeCategory(moving, list.categoryIndexId);
        }
    }
}

// Deletes at most one record that has a pending mutation in the server_held state. Categories come
// first, then tags, then tasks: a later type is used only when the earlier ones have no match.
// With no match in the three lists nothing happens.
QCoro::Task<void> DeviceScript::deleteHeld()
{
    // %1 is the table, %2 the entity type and %3 the id column, filled in together by one arg()
    // call. For tags the inner conditions become m.userId = Tag.userId, m.entityType = 'tag' and
    // m.entityId = Tag.tagIndexId. Naming the outer table ties the subquery to the row being
    // tested, and no extra placeholder is needed, as liveRows() requires.
    const QString held = QStringLiteral("EXISTS (SELECT 1 FROM SyncV2PendingMutation m WHERE m.userId = "
                                        "%1.userId AND m.entityType = '%2' AND "
                                        "m.entityId = %1.%3 AND m.state = 'server_held')");
    const QList<CategoryEntity> lists = co_await liveRows<CategoryEntity>(QStringLiteral("Category"),
        m_userId,
        held.arg(QStringLiteral("Category"), QStringLiteral("category"), QStringLiteral("categoryIndexId")));
    const QList<Tag> tags = co_await liveRows<Tag>(QStringLiteral("Tag"), m_userId,
        held.arg(QStringLiteral("Tag"), QStringLiteral("tag"), QStringLiteral("tagIndexId")));
    const QList<Todo> tasks = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId,
        QStringLiteral("deleteTime = 0 AND ")
            + held.arg(QStringLiteral("Todo"), QStringLiteral("todo"), QStringLiteral("todoIndexId")));
    if (!lists.isEmpty()) {
        const CategoryEntity c = lists.at(below(lists.size()));
        note(QStringLiteral("delete a category held without a revision"), c.categoryIndexId);
        co_await CategoryService::instance().queryAndDeleteWithSubAndTodo(c);
    } else if (!tags.isEmpty()) {
        const Tag t = tags.at(below(tags.size()));
        note(QStringLiteral("delete a tag held without a revision"), t.tagIndexId);
        co_await TagService::instance().remove(t);
    } else if (!tasks.isEmpty()) {
        const Todo t = tasks.at(below(tasks.size()));
        note(QStringLiteral("delete a task held without a revision"), t.todoIndexId);
        co_await CoreDataService::instance().deleteTodo(t, true, true, true);
    }
}

// Edits a record below `rootId`, with `what` choosing the edit: "rename" changes a list, "delete"
// removes a list or a task, "delete-subtask" removes a sub-task and then retitles its parent, and
// another value retitles a task. The choices are limited to records with a server revision of at
// least 1.
QCoro::Task<void> DeviceScript::sharedEdit(QString rootId, QString what)
{
    // The tree's records the server holds, live here.
    QCoro::Task<QList<CategoryEntity>> readingLists
        = liveRows<CategoryEntity>(QStringLiteral("Category"), m_userId);
    const QList<CategoryEntity> categories = co_await readingLists;
    QHash<QString, QString> parentOf;
    for (const CategoryEntity &c : categories) {
        parentOf.insert(c.categoryIndexId, c.parentIndexId);
    }
    // Climbs from a category through its parents until it meets the root. With A under the root
    // and B under A, B leads to A and then to the root, so B is inside. A parent that is not live
    // is missing from the map and yields an empty id, which ends the climb with false. The limit
    // of 64 ends it too if the parents form a loop.
    const auto inTree = [&](QString id) {
        for (int depth = 0; !id.isEmpty() && depth < 64; ++depth) {
            if (id == rootId) {
                return true;
            }
            id = parentOf.value(id);
        }
        return false;
    };
    QList<CategoryEntity> lists;
    for (const CategoryEntity &c : categories) {
        // The root is left out so that it is not itself renamed or deleted; tasks directly in it
        // still qualify below.
        if (c.categoryIndexId != rootId && c.serverRev >= 1 && inTree(c.categoryIndexId)) {
            lists.append(c);
        }
    }
    QCoro::Task<QList<Todo>> readingTasks = liveRows<Todo>(
        QStringLiteral("Todo"), m_userId, QStringLiteral("deleteTime = 0 AND serverRev >= 1"));
    QList<Todo> tasks = co_await readingTasks;
    tasks.removeIf([&](const Todo &t) { return !inTree(t.categoryIndexId); });
    QList<Todo> subTasks = tasks;
    subTasks.removeIf([](const Todo &t) { return t.parentIndexId.isEmpty(); });
    // A delete goes to a list only on the chance draw and when there is one, and otherwise falls
    // through to the tasks. A rename enters regardless, which is why the empty check is repeated
    // inside.
    if (what == QLatin1String("rename")
        || (what == QLatin1String("delete") && chance(50) && !lists.isEmpty())) {
        if (lists.isEmpty()) {
            co_return;
        }
        CategoryEntity c = lists.at(below(lists.size()));
        if (what == QLatin1String("delete")) {
            note(QStringLiteral("delete shared category"), c.categoryIndexId);
            co_await CategoryService::instance().queryAndDeleteWithSubAndTodo(c);
            co_return;
        }
        c.title = QStringLiteral("离线改名 %1").arg(++m_counter);
        note(QStringLiteral("rename shared category"), c.categoryIndexId);
        co_await CategoryService::instance().update(c);
        co_return;
    }
    if (what == QLatin1String("delete-subtask")) {
        if (subTasks.isEmpty()) {
            co_return;
        }
        const Todo sub = subTasks.at(below(subTasks.size()));
        note(QStringLiteral("delete shared sub-task"), sub.todoIndexId);
        co_await CoreDataService::instance().forceDelete(sub, true, true);
        // Narrows the list to the parent of the deleted sub-task, so the retitling at the end hits
        // that parent and one family gets both a deletion and an edit. If the parent is not among
        // the tasks found above, the list is empty and the method stops after the deletion.
        tasks.removeIf([&](const Todo &t) { return t.todoIndexId != sub.parentIndexId; });
    }
    if (tasks.isEmpty()) {
        co_return;
    }
    Todo t = tasks.at(below(tasks.size()));
    if (what == QLatin1String("delete")) {
        note(QStringLiteral("delete shared task"), t.todoIndexId);
        co_await CoreDataService::instance().forceDelete(t, true, true);
        co_return;
    }
    t.title = QStringLiteral("离线修改 %1").arg(++m_counter);
    t.content = QStringLiteral("离线内容 %1").arg(below(1000));
    note(QStringLiteral("retitle shared task"), t.todoIndexId);
    co_await CoreDataService::instance().update(t);
}

QCoro::Task<void> DeviceScript::assign()
{
    // Only the creator assigns: the user's own live tasks.
    QList<Todo> own
        = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId, QStringLiteral("deleteTime = 0"));
    own.removeIf([this](const Todo &t) { return t.ownerId != m_userId; });
    if (own.isEmpty()) {
        co_return;
    }
    const Todo t = own.at(below(own.size()));
    // 0 is passed when there are no assignees to choose from, or on the chance draw. The empty
    // test comes first, so the random index is not taken from an empty list.
    const qint64 assignee = assignees.isEmpty() || chance(25) ? 0 : assignees.at(below(assignees.size()));
    note(QStringLiteral("assign to %1").arg(assignee), t.todoIndexId);
    QCoro::Task<void> assigning = CoreDataService::instance().updateTodoAssignedTo(assignee, t);
    co_await assigning;
}

QCoro::Task<void> DeviceScript::reviveTag()
{
    // A tag deleted here and not yet uploaded comes back when a tag of its title is made again.
    const QString sql = QStringLiteral("SELECT * FROM Tag WHERE userId = ? AND syncState = -1 ORDER BY id");
    const QList<FieldValue> args { m_userId };
    QCoro::Task<QList<Tag>> reading = scriptRows<Tag>(sql, args);
    const QList<Tag> deleted = co_await reading;
    if (deleted.isEmpty()) {
        co_await tag();
        co_return;
    }
    // The title must be copied unchanged, since it is what ties the new tag to the deleted one. No
    // id is set here; that is left to the insert.
    Tag t;
    t.title = deleted.at(below(deleted.size())).title;
    t.userId = m_userId;
    note(QStringLiteral("make again the deleted tag titled"), t.title);
    QCoro::Task<std::optional<Tag>> inserting = TagService::instance().insert(t);
    co_await inserting;
}

// Creates a category, or changes a random live one. With none live, creation is forced, because
// the other actions need a row to work on.
QCoro::Task<void> DeviceScript::category()
{
    const QList<CategoryEntity> live
        = co_await liveRows<CategoryEntity>(QStringLiteral("Category"), m_userId);
    const int action = live.isEmpty() ? 0 : below(5);
    if (action == 0) {
        CategoryEntity c = newCategory(QStringLiteral("清单 %1"));
        c.trend = below(100000);
        // The parent comes from the list read before the insert, so the new category cannot become
        // its own parent.
        if (!live.isEmpty() && chance(40)) {
            c.parentIndexId = live.at(below(live.size())).categoryIndexId;
        }
        note(QStringLiteral("create category under '%1'").arg(c.parentIndexId), c.categoryIndexId);
        co_await CategoryService::instance().insert(c);
        co_return;
    }
    CategoryEntity c = live.at(below(live.size()));
    note(QStringLiteral("category action %1 (1 rename, 2 move, 3 reorder, 4 delete) of").arg(action),
        c.categoryIndexId);
    switch (action) {
    case 1:
        c.title = QStringLiteral("改名 %1").arg(++m_counter);
        co_await CategoryService::instance().update(c);
        break;
    case 2: {
        // A new parent outside the category's own sub-tree, or the top level.
        QHash<QString, QString> parentOf;
        for (const CategoryEntity &other : live) {
            parentOf.insert(other.categoryIndexId, other.parentIndexId);
        }
        // The empty id stands for the top level and is put in first, so there is a choice even
        // when the other categories all lie below this one.
        QStringList candidates { QString() };
        for (const CategoryEntity &other : live) {
            QString walk = other.categoryIndexId;
            QSet<QString> seen;
            bool inside = false;
            // Climbs from the candidate to the top and rejects it if the path meets the category
            // being moved, since that would close a loop. With A over B over C, and D apart,
            // moving B leaves the top level, A and D; C is rejected because its path runs through
            // B, and B because the climb starts at itself. The set of visited ids ends the climb
            // if stored parents already form a loop. The present parent stays a candidate, so a
            // move can change nothing.
            while (!walk.isEmpty() && !seen.contains(walk)) {
                inside = inside || walk == c.categoryIndexId;
                seen.insert(walk);
                walk = parentOf.value(walk);
            }
            if (!inside) {
                candidates.append(other.categoryIndexId);
            }
        }
        c.parentIndexId = candidates.at(below(candidates.size()));
        co_await CategoryService::instance().update(c);
        break;
    }
    case 3:
        c.trend = below(100000);
        co_await CategoryService::instance().update(c);
        break;
    default:
        co_await CategoryService::instance().queryAndDeleteWithSubAndTodo(c);
        break;
    }
}

// Creates a task or applies one of six changes to a random live, untrashed one; with none
// available it creates. The note is made before the change runs, so it also appears when the
// parent action then declines to act.
QCoro::Task<void> DeviceScript::task()
{
    const QList<Todo> live
        = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId, QStringLiteral("deleteTime = 0"));
    const QList<CategoryEntity> categories
        = co_await liveRows<CategoryEntity>(QStringLiteral("Category"), m_userId);
    // An empty id means no category; it is used when there are none and on the chance draw, so
    // tasks outside lists occur as well.
    auto anyCategory = [&] {
        return categories.isEmpty() || chance(25) ? QString()
                                                  : categories.at(below(categories.size())).categoryIndexId;
    };
    const int action = live.isEmpty() ? 0 : below(7);
    if (action == 0) {
        Todo t;
        t.todoIndexId = newId("todo");
        t.title = QStringLiteral("待办 %1").arg(m_counter);
        t.content = chance(50) ? QStringLiteral("内容 %1").arg(below(1000)) : QString();
        t.categoryIndexId = anyCategory();
        t.importantLevel = below(4);
        t.trend = below(100000);
        t.userId = m_userId;
        t.ownerId = m_userId;
        t.generateTime = nowMs();
        note(QStringLiteral("create task in '%1'").arg(t.categoryIndexId), t.todoIndexId);
        co_await CoreDataService::instance().insert(t);
        co_return;
    }
    Todo t = live.at(below(live.size()));
    note(QStringLiteral("task action %1 (1 edit, 2 category, 3 parent, 4 reorder, 5 trash, 6 delete) of")
             .arg(action),
        t.todoIndexId);
    switch (action) {
    case 1:
        t.title = QStringLiteral("改 %1").arg(++m_counter);
        t.importantLevel = below(4);
        co_await CoreDataService::instance().update(t);
        break;
    case 2:
        co_await CoreDataService::instance().changeCategory(t, anyCategory());
        break;
    case 3: {
        // A new parent: another top-level task of the same category, or none; only a task
        // without sub-tasks moves, so no cycle can arise.
        if (t.hasSubTodos != 0) {
            break;
        }
        // Candidates are top-level tasks only, which keeps nesting to one level. The empty entry
        // takes the task out to the top level and ensures there is something to draw from.
        QStringList parents { QString() };
        for (const Todo &other : live) {
            if (other.todoIndexId != t.todoIndexId && other.parentIndexId.isEmpty()
                && other.categoryIndexId == t.categoryIndexId) {
                parents.append(other.todoIndexId);
            }
        }
        t.parentIndexId = parents.at(below(parents.size()));
        co_await CoreDataService::instance().update(t);
        break;
    }
    case 4:
        t.trend = below(100000);
        co_await CoreDataService::instance().update(t);
        break;
    case 5:
        co_await CoreDataService::instance().deleteTodo(t, true, true, true);
        break;
    default:
        co_await CoreDataService::instance().forceDelete(t, true, true);
        break;
    }
}

// Creates, recolours, renames or deletes a tag, creating when none is live. A recolour can draw
// the colour the tag already has.
QCoro::Task<void> DeviceScript::tag()
{
    const QList<Tag> live = co_await liveRows<Tag>(QStringLiteral("Tag"), m_userId);
    const int action = live.isEmpty() ? 0 : below(4);
    if (action == 0) {
        Tag t;
        t.tagIndexId = newId("tag");
        t.title = QStringLiteral("标签 %1").arg(t.tagIndexId);
        t.color = kScriptColors.at(below(kScriptColors.size()));
        t.userId = m_userId;
        note(QStringLiteral("create tag"), t.tagIndexId);
        co_await TagService::instance().insert(t);
        co_return;
    }
    Tag t = live.at(below(live.size()));
    note(QStringLiteral("tag action %1 (1 colour, 2 rename, 3 delete) of").arg(action), t.tagIndexId);
    if (action == 3) {
        co_await TagService::instance().remove(t);
        co_return;
    }
    if (action == 1) {
        t.color = kScriptColors.at(below(kScriptColors.size()));
    } else {
        // The counter follows the id directly, so a tag with id tag-42-7 and a counter raised to
        // 10 gets tag-42-710 in its title. Repeated renames of the same tag therefore differ.
        t.title = QStringLiteral("标签 %1 改").arg(t.tagIndexId + QString::number(++m_counter));
    }
    co_await TagService::instance().update(t);
}

// Removes a random link or adds one between a random task and tag. The task query has no
// deleteTime condition, so a task in the trash can be linked too.
QCoro::Task<void> DeviceScript::link()
{
    const QList<TodoTag> live = co_await liveRows<TodoTag>(QStringLiteral("TodoTag"), m_userId);
    if (!live.isEmpty() && chance(40)) {
        const TodoTag gone = live.at(below(live.size()));
        note(QStringLiteral("delete link"), gone.todoTagIndexId);
        co_await TodoTagService::instance().remove(gone);
        co_return;
    }
    const QList<Todo> tasks = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId);
    const QList<Tag> tags = co_await liveRows<Tag>(QStringLiteral("Tag"), m_userId);
    if (tasks.isEmpty() || tags.isEmpty()) {
        co_return;
    }
    TodoTag l;
    l.todoTagIndexId = newId("link");
    l.todoIndexId = tasks.at(below(tasks.size())).todoIndexId;
    l.tagIndexId = tags.at(below(tags.size())).tagIndexId;
    // Keeps a task and tag from being joined by two live links. By now newId() has used up a
    // counter value and recorded the id, so giving up leaves an id in m_made that has no row.
    for (const TodoTag &other : live) {
        if (other.todoIndexId == l.todoIndexId && other.tagIndexId == l.tagIndexId) {
            co_return;
        }
    }
    l.userId = m_userId;
    note(QStringLiteral("link %1 to %2:").arg(l.todoIndexId, l.tagIndexId), l.todoTagIndexId);
    co_await TodoTagService::instance().insert(l);
}

// Removes a random mark or adds one of type 1 or 2, dated today by Clock. There is no check for an
// existing mark, so the same task can be marked more than once.
QCoro::Task<void> DeviceScript::keyTask()
{
    const QList<Trob> live = co_await liveRows<Trob>(QStringLiteral("Trob"), m_userId);
    if (!live.isEmpty() && chance(40)) {
        const Trob gone = live.at(below(live.size()));
        note(QStringLiteral("unmark key task"), gone.trobIndexId);
        co_await TrobService::instance().remove(gone);
        co_return;
    }
    const QList<Todo> tasks = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId);
    if (tasks.isEmpty()) {
        co_return;
    }
    Trob t;
    t.trobIndexId = newId("trob");
    t.todoIndexId = tasks.at(below(tasks.size())).todoIndexId;
    t.trobType = 1 + below(2);
    t.startDate = Clock::instance().now().date().toString(Qt::ISODate);
    t.userId = m_userId;
    note(QStringLiteral("mark key task %1:").arg(t.todoIndexId), t.trobIndexId);
    co_await TrobService::instance().insert(t);
}

QCoro::Task<void> DeviceScript::summary()
{
    // The summary of this week or one of the three before, written or deleted as the week page
    // does.
    const QDateTime weekStart = Clock::instance().now().addDays(-7 * below(4));
    const WeekSummaryRange range = WeekSummaryRange::of(weekStart);
    QCoro::Task<std::optional<Summary>> finding
        = SummaryService::instance().findByTypeAndDateRange(range.start, range.end);
    const std::optional<Summary> found = co_await finding;
    if (found && chance(25)) {
        note(QStringLiteral("delete summary"), found->summaryIndexId);
        QCoro::Task<int> removing = SummaryService::instance().removeWeekSummary(weekStart, *found);
        co_await removing;
        co_return;
    }
    const QString content = QStringLiteral("本周完成 %1 项").arg(++m_counter);
    QCoro::Task<Summary> writing = SummaryService::instance().createOrUpdateWeekSummary(weekStart, content);
    const Summary written = co_await writing;
    // Noted after the write, unlike the other actions, because the id is known only from the
    // record the service returns.
    note(QStringLiteral("write summary"), written.summaryIndexId);
}

// Creates, renames or deletes a template that is not in the trash, creating when there is none. A
// new template gets the same text as title and name.
QCoro::Task<void> DeviceScript::templateRecord()
{
    const QList<CoreDataTemplate> live = co_await liveRows<CoreDataTemplate>(
        QStringLiteral("Template"), m_userId, QStringLiteral("deleteTime = 0"));
    const int action = live.isEmpty() ? 0 : below(3);
    if (action == 0) {
        CoreDataTemplate t;
        t.templateIndexId = newId("tpl");
        t.title = QStringLiteral("模板 %1").arg(m_counter);
        t.name = t.title;
        t.userId = m_userId;
        note(QStringLiteral("create template"), t.templateIndexId);
        co_await CoreDataTemplateService::instance().saveTemplate(t);
    } else if (action == 1) {
        const CoreDataTemplate picked = live.at(below(live.size()));
        note(QStringLiteral("rename template"), picked.templateIndexId);
        co_await CoreDataTemplateService::instance().renameTemplateTitle(
            picked, QStringLiteral("新名 %1").arg(++m_counter));
    } else {
        const CoreDataTemplate picked = live.at(below(live.size()));
        note(QStringLiteral("delete template"), picked.templateIndexId);
        co_await CoreDataTemplateService::instance().deleteTemplate(picked);
    }
}

QCoro::Task<void> DeviceScript::focus()
{
    // A finished focus period, stored as the focus page stores it.
    const QList<Todo> tasks = co_await liveRows<Todo>(QStringLiteral("Todo"), m_userId);
    Tomato t;
    t.todoIndexId = tasks.isEmpty() || chance(30) ? QString() : tasks.at(below(tasks.size())).todoIndexId;
    // Between 5 and 44 minutes, held in seconds, while the times are in milliseconds; hence the
    // factor of 1000 below. A draw of 20 gives 25 minutes, stored as 1500, and a start 1,500,000
    // ms before now. Counting back from now makes the period already over when it is stored.
    t.focusLength = (5 + below(40)) * 60;
    t.startTime = nowMs() - t.focusLength * 1000;
    t.endTime = nowMs();
    note(QStringLiteral("focus period on"), t.todoIndexId);
    QCoro::Task<qint64> inserting = TomatoService::instance().insert(t);
    co_await inserting;
}

} // namespace tarnwick::syncharness
