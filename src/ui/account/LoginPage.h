#pragma once

#include <QWidget>

class QBoxLayout;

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
    // The space under the panel's last button: 32 (8 on a tiny window), then the window's
    // bottom inset and 16.
    static int bottomGap(bool tiny);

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
    QBoxLayout *m_column = nullptr;
    RightLoginPage *m_right = nullptr;
};

} // namespace tarnwick
