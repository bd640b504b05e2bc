#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPainter;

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

    // The chip's look, for this widget and for lists that paint their rows.
    struct Look
    {
        // Shown with "@" in front when it lacks one.
        QString name;
        // The member's picture; the person icon while it is null.
        QPixmap avatar;
        AssignedToChipSize size = AssignedToChipSize::small;
        bool showName = true;
        // The ink of the name and the icon, and the capsule's fill.
        QColor content = contentColor();
        QColor background = backgroundColor();
    };
    static QSize chipSize(const Look &look);
    static void paintChip(QPainter &painter, const QRectF &box, const Look &look);
    // The member's name in the cached members of the root category, "@" and the id while it is
    // not known; `avatarUrl` receives the member's picture address (empty for none).
    static QString memberName(const QString &rootCategoryId, qint64 userId, QString *avatarUrl = nullptr);
    static QColor contentColor();
    static QColor backgroundColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Metrics;
    static Metrics metrics(AssignedToChipSize size);
    Look look() const;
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
