#pragma once

#include "core/conflicts/TodoHistoryDiffItem.h"
#include "core/model/Todo.h"

#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

namespace tarnwick {

// Compares two versions of a task, memo or note and says what changed in short Chinese words,
// for the history cards and the restore confirmation. Pure: reads records, changes nothing.
class TodoHistoryDiffUtil
{
public:
    // A category's title by its id, or a task's title by its id; none when unknown.
    using TitleResolver = std::function<std::optional<QString>(const QString &id)>;

    // The differences from `older` to `newer`, in a fixed order of ten aspects (指派, 标题, 内容,
    // 时间, 位置, 重要, 重复, 提醒, 附件, 状态), only the real ones.
    static QList<TodoHistoryDiffItem> buildTodoDiffItems(const Todo &newer, const Todo &older,
        bool creatorOnlyAssignment, const TitleResolver &categoryTitle, const TitleResolver &parentTitle);
    // What restoring `snapshot` would change in `current`; the assignment is creator-only when the
    // viewer does not own the item.
    static QList<TodoHistoryDiffItem> buildTodoHistoryDiffItems(const Todo &current, bool isOwner,
        const QJsonObject &snapshot, const TitleResolver &categoryTitle, const TitleResolver &parentTitle);

    // The summary line of a history card ("变更项：…") and of the restore confirmation ("将变更：…").
    static QString buildTodoChangeItemsTextFromItems(const QList<TodoHistoryDiffItem> &items);
    static QString buildTodoDiffTextFromItems(const QList<TodoHistoryDiffItem> &items);

    // The plain text of a stored content: a rich-text document (a JSON list of insert operations,
    // embeds as "⧉") or older plain text as stored.
    static QString richTextJsonToPlainText(const QString &content);
};

} // namespace tarnwick
