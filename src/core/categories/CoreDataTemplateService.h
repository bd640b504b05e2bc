#pragma once

#include "core/model/CoreDataTemplate.h"
#include "core/model/Todo.h"
#include "core/model/TodoWithCategory.h"

#include <QCoroTask>
#include <QJsonValue>

#include <utility>

namespace tarnwick {

// Task templates: a saved copy of the content and schedule of a task, memo or note with the
// titles of its tags, from which a new item of the same kind is made in one step. Templates are
// synced under "template"; every change queues its intent and asks for an upload.
//
// The snapshot (`contentJson`) is a JSON object of 39 fields of the saved item, written in a
// fixed order; `tagTitlesJson` a JSON array of its tag titles. Snapshots and titles written by
// other devices are read leniently: a missing or unreadable field takes its default; only text
// that is not JSON at all fails (with std::runtime_error), and the callers show their message.
class CoreDataTemplateService
{
public:
    static CoreDataTemplateService &instance();

    // Saves the item (title replaced by the trimmed `title`, "未命名模板" when blank) as a new
    // template of its kind; the new templateIndexId.
    QCoro::Task<QString> saveFromTodoWithCategory(TodoWithCategory item, QString title);
    // Saves the template under the new title (rebuildTemplateTitle); false when it was deleted
    // meanwhile: it stays deleted.
    QCoro::Task<bool> renameTemplateTitle(CoreDataTemplate record, QString title);
    // The template with the new title (trimmed, "未命名模板" when blank) in `title` and in its
    // snapshot, `name` emptied; not stored.
    static CoreDataTemplate rebuildTemplateTitle(const CoreDataTemplate &record, const QString &title);
    // Stores an edited template (a template without id as a new one); false when the template
    // was deleted meanwhile: it stays deleted.
    QCoro::Task<bool> saveTemplate(CoreDataTemplate record);
    // Marks the template deleted (the row stays) and queues its deletion.
    QCoro::Task<void> deleteTemplate(CoreDataTemplate record);
    // A new item made from the template in the category, with the template's tags (made when
    // missing); the new item's todoIndexId. The template itself is not written.
    QCoro::Task<QString> applyTemplate(CoreDataTemplate record, QString categoryIndexId);
    // The signed-in user's live templates of the kind (1 task, 2 memo, 3 note), newest first.
    QCoro::Task<QList<CoreDataTemplate>> queryActiveByType(qint64 type);

    // The title shown: title, else name (trimmed), else "未命名模板".
    static QString templateTitle(const CoreDataTemplate &record);
    // The plain text of the snapshot's content, trimmed; "暂无正文" when there is none.
    static QString templateContentPreview(const CoreDataTemplate &record);

    // --- the snapshot format ---
    // A JSON object as its members in text order.
    using Snapshot = QList<std::pair<QString, QJsonValue>>;
    // The 39 fields of the item, in their fixed order.
    static Snapshot buildSnapshot(const Todo &todo);
    static QString encodeSnapshot(const Snapshot &snapshot);
    // "{}" for empty text; an empty snapshot for JSON that is not an object.
    static Snapshot decodeSnapshot(const QString &text);
    // The texts of a JSON array ("[]" for empty text), empty ones dropped, in order; anything
    // but an array gives none. A number counts as its decimal text (1, 2.5; 1.0 as 1); other
    // elements (null above all) are skipped, so no tag named "null" is ever made.
    static QStringList decodeStringList(const QString &text);
    // A new item of the template's kind from the snapshot (missing fields take their defaults).
    static Todo buildTodoFromSnapshot(const Snapshot &snapshot, qint64 type, const QString &categoryIndexId);
    // An integer as written, or a text holding a decimal integer; else `fallback`.
    static qint64 asInt(const QJsonValue &value, qint64 fallback = 0);
    // Any value as text; `fallback` when absent or null.
    static QString asString(const QJsonValue &value, const QString &fallback = QString());

private:
    CoreDataTemplateService() = default;
    QCoro::Task<void> queueUpsert(QString templateIndexId);
};

} // namespace tarnwick
