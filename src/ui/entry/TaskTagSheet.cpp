// The tag sheet of one task.
#include "core/model/Tag.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/TagSelectWidget.h"

#include <QBoxLayout>

#include <memory>

namespace tarnwick {

// Puts a tag picker in a bottom sheet and hands the chosen tags to the caller when the sheet is
// confirmed. The picker reports into a shared list that starts as the task's current tags, so
// confirming without a change returns those same tags. Both callbacks may be null.
ModalLayer *BottomSheetUtil::showSelectTaskTags(QWidget *context, std::function<void()> onCancel,
    std::function<void(const QList<Tag> &)> onConfirm, const QList<Tag> &currentTags)
{
    // The sheet's answer comes after the picker is gone, so the choice lives beside the callbacks.
    auto chosen = std::make_shared<QList<Tag>>(currentTags);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("taskTagSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    // The lambda holds its own reference to the list, so writing to it does not depend on how long
    // this function's locals live.
    auto *picker = new TagSelectWidget(currentTags, [chosen](const QList<Tag> &tags) { *chosen = tags; }, content);
    column->addWidget(picker);
    content->setMinimumHeight(200);
    CustomSheetOptions options;
    options.title = QStringLiteral("修改标签");
    options.paddingTop = 8;
    options.contentAlignment = Qt::AlignLeft;
    options.onNegative = [onCancel] {
        if (onCancel) {
            onCancel();
        }
    };
    options.onPositive = [chosen, onConfirm] {
        if (onConfirm) {
            onConfirm(*chosen);
        }
    };
    return showCustomBottomSheet(context, content, std::move(options));
}

} // namespace tarnwick
