#include "ui/toolkit/AssignedToChip.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/ProviderContainer.h"
#include "core/categories/SharedCategoryMembersCacheNotifier.h"
#include "core/toolkit/ImageUtil.h"

#include <QFontMetrics>
#include <QPainter>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

QColor contentColor()
{
    const ColorScheme &s = TT::scheme();
    return TT::color(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface, 0.7);
}

QColor backgroundColor()
{
    const ColorScheme &s = TT::scheme();
    return TT::color(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface, 0.12);
}

// A refresh that nobody waits for: its failure only means the chip keeps "@" and the id.
QCoro::Task<void> refreshQuietly(QString rootId)
{
    try {
        co_await globalProviderContainer().read(sharedCategoryMembersCacheProvider).refresh(rootId);
    } catch (const std::exception &) {
    }
}
} // namespace

struct AssignedToChip::Metrics
{
    QFont font;
    QMargins padding;
    int circle;
    int avatar;
};

AssignedToChip::Metrics AssignedToChip::metrics() const
{
    switch (m_size) {
    case AssignedToChipSize::small:
        return { TT::font(TT::data().labelMedium), QMargins(2, 2, 8, 2), 22, 17 };
    case AssignedToChipSize::medium:
        return { TT::font(TT::data().labelLarge), QMargins(2, 2, 8, 2), 26, 20 };
    case AssignedToChipSize::large:
        break;
    }
    TextStyle large = TT::data().labelSmall;
    large.size = 12;
    return { TT::font(large), QMargins(4, 4, 10, 4), 34, 26 };
}

AssignedToChip::AssignedToChip(
    QString rootCategoryId, qint64 userId, AssignedToChipSize size, bool showName, QWidget *parent)
    : QWidget(parent)
    , m_rootId(std::move(rootCategoryId))
    , m_userId(userId)
    , m_size(size)
    , m_showName(showName)
{
    setObjectName(QStringLiteral("assignedToChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto &cache = globalProviderContainer().read(sharedCategoryMembersCacheProvider);
    connect(&cache, &NotifierBase::changed, this, [this] { follow(); });
    TT::follow(this, [this] { update(); });
    m_hadList = cache.value().membersByRootId.contains(m_rootId);
    askForMembers();
    follow();
}

void AssignedToChip::setRootCategoryId(const QString &rootCategoryId)
{
    if (rootCategoryId == m_rootId) {
        return;
    }
    m_rootId = rootCategoryId;
    m_hadList = globalProviderContainer().read(sharedCategoryMembersCacheProvider).value().membersByRootId.contains(m_rootId);
    askForMembers();
    follow();
}

void AssignedToChip::setUserId(qint64 userId)
{
    m_userId = userId;
    follow();
}

void AssignedToChip::askForMembers()
{
    if (m_userId < 1 || m_rootId.isEmpty() || m_hadList) {
        return;
    }
    refreshQuietly(m_rootId);
}

void AssignedToChip::follow()
{
    const auto &state = globalProviderContainer().read(sharedCategoryMembersCacheProvider).value();
    const bool hasList = state.membersByRootId.contains(m_rootId);
    if (hasList != m_hadList) {
        m_hadList = hasList;
        askForMembers();
    }
    const SharedCategoryMember *member = nullptr;
    const auto it = state.membersByRootId.constFind(m_rootId);
    if (it != state.membersByRootId.constEnd()) {
        for (const SharedCategoryMember &m : *it) {
            if (m.userId == m_userId) {
                member = &m;
                break;
            }
        }
    }
    m_name = member && !member->username.isEmpty() ? member->username
                                                   : QStringLiteral("@") + QString::number(m_userId);
    const QString url = ImageUtil::buildDisplayUrl(member ? member->avatar : QString());
    if (url != m_avatarUrl || (!url.isEmpty() && !m_avatar)) {
        m_avatarUrl = url;
        delete m_avatar.data();
        if (!url.isEmpty() && m_userId >= 1) {
            const int d = metrics().avatar;
            m_avatar = new NetworkImageView(url, QSize(d, d), d / 2.0, this);
            m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_avatar->show();
        }
    }
    setVisible(m_userId >= 1);
    updateGeometry();
    if (m_avatar) {
        const Metrics m = metrics();
        const QSize s = sizeHint();
        const int x = m_showName ? m.padding.left() : (s.width() - m.avatar) / 2;
        m_avatar->setGeometry(x, (s.height() - m.avatar) / 2, m.avatar, m.avatar);
    }
    update();
}

QSize AssignedToChip::sizeHint() const
{
    if (m_userId < 1) {
        return { 0, 0 };
    }
    const Metrics m = metrics();
    if (!m_showName) {
        return { m.circle, m.circle };
    }
    const QFontMetrics fm(m.font);
    const QString shown = m_name.startsWith(QLatin1Char('@')) ? m_name : QStringLiteral("@") + m_name;
    const int textWidth = std::min(fm.horizontalAdvance(shown), 160);
    const int h = std::max(m.avatar, fm.height());
    return { m.padding.left() + m.avatar + 4 + textWidth + m.padding.right(), m.padding.top() + h + m.padding.bottom() };
}

void AssignedToChip::paintEvent(QPaintEvent *)
{
    if (m_userId < 1) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Metrics m = metrics();
    const QRectF box = rect();
    HarmonyCircleBorder().paint(p, box, backgroundColor());
    const int avatarX = m_showName ? m.padding.left() : (width() - m.avatar) / 2;
    const QRect avatarRect(avatarX, (height() - m.avatar) / 2, m.avatar, m.avatar);
    if (!m_avatar || !m_avatar->hasImage()) {
        p.drawPixmap(avatarRect,
            IconUtil::pixmap(QStringLiteral("person"), contentColor(), m.avatar, devicePixelRatioF()));
    }
    if (!m_showName) {
        return;
    }
    p.setFont(m.font);
    p.setPen(contentColor());
    const QString shown = m_name.startsWith(QLatin1Char('@')) ? m_name : QStringLiteral("@") + m_name;
    const QRect textRect(avatarRect.right() + 1 + 4, 0, width() - avatarRect.right() - 5 - m.padding.right(), height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(m.font).elidedText(shown, Qt::ElideRight, textRect.width()));
}

} // namespace tarnwick
