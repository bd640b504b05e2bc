#include "ui/lists/RowAssignees.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/SharedCategoryMembersCacheNotifier.h"
#include "core/db/CategoryDao.h"
#include "core/db/ChangeHub.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/toolkit/AssignedToChip.h"

#include <QImage>
#include <QPointer>

#include <exception>

namespace tarnwick {

namespace {
// A refresh nobody waits for: when it fails the chips keep "@" and the id.
QCoro::Task<void> refreshMembers(QString rootId)
{
    try {
        co_await globalProviderContainer().read(sharedCategoryMembersCacheProvider).refresh(rootId);
    } catch (const std::exception &) {
    }
}

// Pictures are drawn this many logical pixels across at most (the largest chip's avatar), at
// up to twice the pixels for sharp screens.
constexpr int kAvatarPixels = 26 * 2;
} // namespace

RowAssignees::RowAssignees(QObject *parent)
    : QObject(parent)
{
    connect(&globalProviderContainer().read(sharedCategoryMembersCacheProvider), &NotifierBase::changed, this,
        &RowAssignees::followMembers);
    // A category moved under another root: its tasks' members are another list.
    connect(&ChangeHub::instance(), &ChangeHub::categoryChanged, this, [this] {
        if (!m_roots.isEmpty()) {
            lookUpRoots(m_roots.keys());
        }
    });
}

RowAssignees::Look RowAssignees::lookOf(const Todo &todo)
{
    const QString &category = todo.categoryIndexId;
    QString root;
    if (const auto it = m_roots.constFind(category); it != m_roots.cend()) {
        root = it.value();
    } else if (!category.isEmpty()) {
        m_roots.insert(category, QString());
        if (m_pendingRoots.isEmpty()) {
            // Once the layout that asks has asked for all its rows.
            QMetaObject::invokeMethod(
                this, [this] { lookUpRoots(std::exchange(m_pendingRoots, {})); }, Qt::QueuedConnection);
        }
        m_pendingRoots.append(category);
    }
    askForMembers(root);
    QString avatar;
    Look look { AssignedToChip::memberName(root, todo.assignedToUserId, &avatar), {} };
    const QString url = ImageUtil::buildDisplayUrl(avatar);
    if (!url.isEmpty()) {
        if (const auto it = m_avatars.constFind(url); it != m_avatars.cend()) {
            look.avatar = it.value();
        } else {
            m_avatars.insert(url, QPixmap());
            fetchAvatar(url);
        }
    }
    return look;
}

void RowAssignees::askForMembers(const QString &rootId)
{
    if (rootId.isEmpty() || m_asked.contains(rootId)
        || globalProviderContainer().read(sharedCategoryMembersCacheProvider).value().membersByRootId.contains(rootId)) {
        return;
    }
    m_asked.insert(rootId);
    refreshMembers(rootId);
}

void RowAssignees::followMembers()
{
    // A root whose list has come may be asked for again once the list is gone (another user).
    const auto &members = globalProviderContainer().read(sharedCategoryMembersCacheProvider).value().membersByRootId;
    for (auto it = m_asked.begin(); it != m_asked.end();) {
        it = members.contains(*it) ? m_asked.erase(it) : std::next(it);
    }
    Q_EMIT changed();
}

QCoro::Task<void> RowAssignees::lookUpRoots(QStringList categoryIds)
{
    QPointer<RowAssignees> self(this);
    QHash<QString, QString> found;
    for (const QString &id : std::as_const(categoryIds)) {
        try {
            found.insert(id, co_await CategoryDao::instance().getRootCategoryIndexId(id));
        } catch (const std::exception &e) {
            LogUtil::w(QStringLiteral("finding a task's root category failed: ") + QString::fromUtf8(e.what()));
        }
        if (!self) {
            co_return;
        }
    }
    bool differs = false;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        QString &known = m_roots[it.key()];
        differs = differs || known != it.value();
        known = it.value();
    }
    if (differs) {
        Q_EMIT changed();
    }
}

QCoro::Task<void> RowAssignees::fetchAvatar(QString url)
{
    QPointer<RowAssignees> self(this);
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(url);
    if (!self || !bytes) {
        co_return;
    }
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull()) {
        co_return;
    }
    // Cut square from the middle: the chip clips it to a circle.
    const QImage scaled
        = image.scaled(kAvatarPixels, kAvatarPixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_avatars.insert(url,
        QPixmap::fromImage(scaled.copy((scaled.width() - kAvatarPixels) / 2, (scaled.height() - kAvatarPixels) / 2,
            kAvatarPixels, kAvatarPixels)));
    Q_EMIT changed();
}

} // namespace tarnwick
