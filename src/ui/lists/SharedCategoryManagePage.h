#pragma once

#include "core/categories/SharedCategoryMember.h"
#include "core/model/CategoryEntity.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStandardItemModel;

namespace tarnwick {

class LiveQueryBase;
class ProxyDropableReorderableListView;
class SharedCategoryUsecase;

// The members of one shared root category: the owner and administrators invite members, change
// roles and remove members; a member leaves. Who the user is comes from the signed-in user
// record, never from the page's parameters, so an address cannot make the page act as someone
// else. Names and every other server text are shown as plain text.
class SharedCategoryManagePage : public QWidget
{
    Q_OBJECT
public:
    // What a member row offers, in the order of its buttons.
    enum class MemberAction { role, quit, remove };

    // `usecase` is the sharing service (the application's one when none is given).
    SharedCategoryManagePage(QString rootCategoryId, QString rootTitle, qint64 ownerId,
        SharedCategoryUsecase *usecase = nullptr, QWidget *parent = nullptr);
    ~SharedCategoryManagePage() override;

    qint64 currentUserId() const { return m_currentUserId; }
    SharedCategoryMemberRole currentRole() const;
    const QList<SharedCategoryMember> &members() const { return m_members; }
    bool isLoading() const { return m_loading; }
    QList<MemberAction> actionsFor(const SharedCategoryMember &member) const;
    ProxyDropableReorderableListView *list() const { return m_list; }
    QWidget *inviteRow() const { return m_invite; }
    QLabel *headerTitle() const { return m_headerTitle; }

    // Loads the members where there is a root; does nothing while a load runs (the header's
    // tap, the first load).
    void loadMembers();
    // Loads the members after they changed (a download, a removal, a role change); asked while a
    // load runs, loads again once it is done, since its reply may predate the change.
    void reloadAfterChange();
    // Runs a member row's button as the user's press would.
    void runAction(int memberIndex, MemberAction action);
    void invite();

    static QString actionLabel(MemberAction action);
    // Where a member row's button lies in the list's viewport (empty when the row lacks it).
    QRect actionRect(int memberIndex, MemberAction action) const;
    // The picture of a member row once it has arrived; null until then and for rows without one.
    QPixmap avatarOf(int memberIndex) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> load(QPointer<SharedCategoryManagePage> page);
    static QCoro::Task<void> changeRole(
        QPointer<SharedCategoryManagePage> page, SharedCategoryMemberRole role, qint64 userId);
    static QCoro::Task<void> quit(QPointer<SharedCategoryManagePage> page, qint64 userId, bool self);
    static QCoro::Task<void> fetchInviteCode(QPointer<SharedCategoryManagePage> page);
    static QCoro::Task<void> fetchAvatar(QPointer<SharedCategoryManagePage> page, QString url);

    void buildSignedOut();
    void buildSignedIn();
    void showMembers();
    void followHeader();
    void chooseRole(const SharedCategoryMember &member);

    QString m_rootId;
    QString m_rootTitle;
    qint64 m_ownerId;
    qint64 m_currentUserId;
    SharedCategoryUsecase *m_usecase;
    QList<SharedCategoryMember> m_members;
    // Member pictures by display address; an entry without a picture is being fetched or failed,
    // and is not asked for again while the page lives.
    QHash<QString, QPixmap> m_avatars;
    bool m_loading = false;
    bool m_reloadAfterLoad = false;
    std::optional<CategoryEntity> m_root;
    std::unique_ptr<LiveQueryBase> m_rootQuery;
    quint64 m_debounce = 0;
    QStandardItemModel *m_model = nullptr;
    ProxyDropableReorderableListView *m_list = nullptr;
    QLabel *m_headerTitle = nullptr;
    QLabel *m_headerIcon = nullptr;
    QWidget *m_headerBusy = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_invite = nullptr;
};

} // namespace tarnwick
