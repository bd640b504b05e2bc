#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarnwick {

// A chosen category: its id and title.
struct ChosenCategory
{
    QString categoryIndexId;
    QString title;
};

class DialogUtil
{
public:
    // The category selection dialog "选择分类". The choice (nothing = the inbox) is handed to
    // `onChosen` after the dialog closed itself; cancelling calls `onCancel`.
    static void showCategorySelectDialog(QWidget *context, std::function<void(std::optional<ChosenCategory>)> onChosen,
                                         std::function<void()> onCancel = {});
};

} // namespace tarnwick
