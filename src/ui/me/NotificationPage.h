#pragma once

#include "ui/me/MeScrollPage.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace tarnwick {

// "通知提醒设置": why reminders may not arrive, binding the messenger account with a code the
// server issues, and a test notification. The code is asked for once each time the page opens.
class NotificationPage : public MeScrollPage
{
    Q_OBJECT
public:
    explicit NotificationPage(QWidget *parent = nullptr);

    QString bindCode() const { return m_bindCode; }
    // The title of the bind-code step ("向公众号发送绑定码：" and the code).
    QString bindStepTitle() const;
    int wechatStep() const { return m_wechatStep; }
    int systemStep() const { return m_systemStep; }
    void setWechatStep(int step);
    void setSystemStep(int step);
    bool wechatExpanded() const;
    void setWechatExpanded(bool expanded);
    void setSystemExpanded(bool expanded);

    // The buttons, as the user presses them.
    void copyBindCode();
    QCoro::Task<void> sendTestMessage();
    void openMessenger();

    // Where the messenger opens (a fixed scheme, never from outside data).
    static inline const QString kMessengerScheme = QStringLiteral("weixin://");

private:
    QCoro::Task<void> loadBindCode();
    void follow();

    QString m_bindCode;
    int m_wechatStep = 1;
    int m_systemStep = 0;
    QWidget *m_wechatBody = nullptr;
    QWidget *m_systemBody = nullptr;
    QList<QWidget *> m_wechatContents;
    QList<QWidget *> m_systemContents;
    QList<QLabel *> m_wechatTitles;
    QList<QLabel *> m_systemTitles;
};

} // namespace tarnwick
