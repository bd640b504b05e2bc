#include "ui/net/LoginCheckDialog.h"

#include "core/net/LoginCheckUtil.h"
#include "ui/shell/Navigator.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarnwick {

bool LoginCheckDialog::checkLoginForStats(QWidget *context)
{
    if (LoginCheckUtil::isLogin()) {
        return true;
    }
    QMessageBox box(context ? context->window() : nullptr);
    box.setWindowTitle(QStringLiteral("需要登录"));
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("统计功能") + QStringLiteral("需要登录后才能使用"));
    box.setInformativeText(QStringLiteral("登录后可以查看详细的使用统计和数据分析"));
    QPushButton *login = box.addButton(QStringLiteral("去登录"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("暂不登录"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == login) {
        if (Navigator *nav = Navigator::root()) {
            nav->pushNamed(QStringLiteral("loginpage"));
        }
    }
    return false;
}

} // namespace tarnwick
