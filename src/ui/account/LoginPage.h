#pragma once

#include <QWidget>

namespace tarnwick {

class RightLoginPage;

// The login page: on a large window a promotional picture on the left and the login panel on
// the right (8 to 7), otherwise the panel alone. Its title bar offers "暂不登录".
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);

    RightLoginPage *panel() const { return m_right; }
    QWidget *leftPage() const { return m_left; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyWidth();
    void leave();

    QWidget *m_left = nullptr;
    QWidget *m_welcome = nullptr;
    QWidget *m_titleBar = nullptr;
    QWidget *m_tinyGap = nullptr;
    RightLoginPage *m_right = nullptr;
};

} // namespace tarnwick
