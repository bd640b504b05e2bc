#pragma once

#include "core/net/UserInfoEntity.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tarnwick {

class AvatarView;
class TextButton;

// The account page: the server's profile of the signed-in user (avatar, name, gender, bound
// number), each row a tap target that changes it, the sign-out button and, in the title bar,
// the account deletion. The profile comes from `userInfoPageDataProvider`, which the page fills
// right after it is built and again after every change the server accepted. Every request shows
// the loading indicator, which goes away on every path; a reply that arrives after the page has
// closed changes nothing on it.
class UserInfoPage : public QWidget
{
    Q_OBJECT
public:
    explicit UserInfoPage(QWidget *parent = nullptr);
    ~UserInfoPage() override;

    // The row text of a gender: "未知" (0 and anything unknown), "男", "女".
    static QString genderLabel(qint64 gender);
    // The confirmations of the account deletion, in order: title, text, confirm button.
    struct DeletionStep
    {
        QString title;
        QString content;
        QString okText;
    };
    static QList<DeletionStep> deletionSteps();

    // Fetches the profile into the holder the page shows.
    QCoro::Task<void> getUserInfoEntity();
    // The row actions.
    void changeUsername();
    void changeGender();
    void changeMobile();
    void signOut();
    void deleteAccount();
    // The avatar change: pick, crop in the editor, upload, make it the account's avatar.
    QCoro::Task<void> _onImageButtonPressed();
    // Uploads the edited picture and makes it the account's avatar (the steps after the editor).
    QCoro::Task<void> uploadAvatar(QByteArray jpeg);

    // How the page lets the user pick a picture; tests replace the file chooser. An empty
    // function restores it.
    using ImagePicker = std::function<void(QWidget *context, std::function<void(const QImage &)> picked)>;
    static void setImagePicker(ImagePicker picker);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    QCoro::Task<void> postProfileChange(QString path, QJsonObject fields, std::function<void()> onSuccess);
    QCoro::Task<void> requestMobileCode(QString number);
    QCoro::Task<void> deleteAllAccount();
    void askDeletion(int step);
    void openEditor(const QImage &picked);
    // Closes this page and, on a window that is not small, the page it was opened over; then
    // starts the sign-out without waiting for it.
    void leaveAndSignOut();

    bool m_fetched = false;
    AvatarView *m_avatar = nullptr;
    QLabel *m_username = nullptr;
    QLabel *m_gender = nullptr;
    QLabel *m_mobile = nullptr;
    QPushButton *m_signOut = nullptr;
    TextButton *m_delete = nullptr;
};

} // namespace tarnwick
