#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace tarnwick {

class NetworkImageView;

enum class AssignedToChipSize { small, medium, large };

// Who a task of a shared category is assigned to: the member's picture and "@name" in a faint
// capsule, or only the picture in a circle. Empty (no room taken) for a user id below 1. The
// names come from the members cache, which the chip asks to fetch the root category's members
// when it holds none; until they arrive the chip shows "@" and the user id.
class AssignedToChip : public QWidget
{
    Q_OBJECT
public:
    AssignedToChip(QString rootCategoryId, qint64 userId, AssignedToChipSize size, bool showName,
        QWidget *parent = nullptr);

    void setRootCategoryId(const QString &rootCategoryId);
    void setUserId(qint64 userId);

    // The name shown ("@" and the id until the member is known), without the added "@".
    QString name() const { return m_name; }
    // The picture address of the member (empty for none).
    QString avatarUrl() const { return m_avatarUrl; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Metrics;
    Metrics metrics() const;
    void follow();
    void askForMembers();

    QString m_rootId;
    qint64 m_userId;
    AssignedToChipSize m_size;
    bool m_showName;
    QString m_name;
    QString m_avatarUrl;
    // Whether the cache held a list for the root when last looked at: a change of it (or of the
    // root) is what makes the chip ask for the members again.
    bool m_hadList = false;
    QPointer<NetworkImageView> m_avatar;
};

} // namespace tarnwick
