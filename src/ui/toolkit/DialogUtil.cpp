#include "ui/toolkit/DialogUtil.h"

#include "core/shell/Translations.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarnwick {

// Until the category tree exists, the inbox is the only category to offer.
void DialogUtil::showCategorySelectDialog(QWidget *context,
                                          std::function<void(std::optional<ChosenCategory>)> onChosen,
                                          std::function<void()> onCancel)
{
    QMessageBox box(context ? context->window() : nullptr);
    box.setWindowTitle(QStringLiteral("选择分类"));
    box.setText(QStringLiteral("选择分类"));
    QPushButton *inbox = box.addButton(t().inbox, QMessageBox::AcceptRole);
    box.addButton(t().cancel, QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == inbox) {
        if (onChosen) {
            onChosen(std::nullopt);
        }
    } else if (onCancel) {
        onCancel();
    }
}

} // namespace tarnwick
