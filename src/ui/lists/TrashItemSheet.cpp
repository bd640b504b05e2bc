/*
 * Shows one deleted item in a custom bottom sheet: its title, a line with its kind and deletion
 * time, its plain content when there is any, and two text buttons. The labels and buttons are laid
 * out in one body widget, which is handed to BottomSheetUtil, and the buttons are connected after
 * the sheet exists. A button first dismisses the sheet around it and then passes its own copy of
 * the item to TaskRowActions, which does the restoring or deleting.
 */
#include "ui/lists/TrashItemSheet.h"

#include "ui/lists/TaskRowActions.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QPointer>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Types 2 and 3 have words of their own; any other number, 0 included, reads as 任务.
QString trashKindOf(const Todo &todo)
{
    return todo.type == 2 ? QStringLiteral("小记") : todo.type == 3 ? QStringLiteral("笔记") : QStringLiteral("任务");
}
} // namespace

ModalLayer *TrashItemSheet::show(QWidget *context, const TodoWithCategory &item)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("trashItemSheet"));
    body->setMinimumWidth(300);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 4, 20, 12);
    column->setSpacing(8);
    const Todo &todo = item.todo;
    QLabel *title = TT::label(todo.title.isEmpty() ? QStringLiteral("（无标题）") : todo.title, &ThemeData::titleMedium,
        [] { return TT::color(TT::data().paint.text); }, body);
    title->setObjectName(QStringLiteral("trashItemTitle"));
    column->addWidget(title);
    // A deleteTime of 0 or less leaves this empty, and the state line then stops after 已删除 instead
    // of showing a date around 1970.
    const QString deleted = todo.deleteTime > 0
        ? QDateTime::fromMSecsSinceEpoch(todo.deleteTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
        : QString();
    QLabel *state = TT::label(trashKindOf(todo) + QStringLiteral("已删除") + (deleted.isEmpty() ? QString() : QStringLiteral("，删除于 ") + deleted),
        &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.hint); }, body);
    state->setObjectName(QStringLiteral("trashItemState"));
    column->addWidget(state);
    const QString content = TaskRowPainter::plainContent(todo);
    if (!content.isEmpty()) {
        QLabel *text = TT::label(content, &ThemeData::bodyMedium, [] { return TT::color(TT::data().paint.textVariant); }, body);
        text->setObjectName(QStringLiteral("trashItemContent"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(text);
    }
    auto *actions = new QHBoxLayout;
    actions->setSpacing(16);
    auto *restore = new TextButton(
        QStringLiteral("恢复"), [] { return TT::color(TT::data().paint.accentText); }, &ThemeData::titleSmall, body);
    restore->setObjectName(QStringLiteral("trashItemRestore"));
    auto *remove = new TextButton(
        QStringLiteral("永久删除"), [] { return TT::color(TT::data().paint.errorText); }, &ThemeData::titleSmall, body);
    remove->setObjectName(QStringLiteral("trashItemDelete"));
    actions->addStretch(1);
    actions->addWidget(restore);
    actions->addWidget(remove);
    column->addLayout(actions);

    CustomSheetOptions options;
    options.title = QStringLiteral("已删除的") + trashKindOf(todo);
    options.onNegative = [] {};
    ModalLayer *layer = BottomSheetUtil::showCustomBottomSheet(context, body, std::move(options));
    // The delete handler runs after this method has returned, when the context may already be
    // destroyed. The QPointer is null by then, where a plain pointer would dangle.
    QPointer<QWidget> guard(context);
    // The item is captured by value because the caller's reference need not outlive this call.
    // Restoring takes no widget, so it needs no guard.
    QObject::connect(restore, &QAbstractButton::clicked, restore, [restore, item] {
        ModalLayer::dismissEnclosing(restore, false);
        TaskRowActions::restore(item);
    });
    QObject::connect(remove, &QAbstractButton::clicked, remove, [remove, guard, item] {
        ModalLayer::dismissEnclosing(remove, false);
        // With the context gone, the sheet still closes but no deletion is started.
        if (guard) {
            TaskRowActions::forceDelete(guard, item);
        }
    });
    return layer;
}

} // namespace tarnwick
