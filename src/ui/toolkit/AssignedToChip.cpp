/*
 * Shows the assignee of a task as a painted capsule or circle, fed from the shared members cache.
 * follow() is the centre: setters and cache changes run it, and it reads the name and picture
 * address again, swaps the picture view, places it and repaints. Missing members are requested in
 * the background, and the answer comes back only as a change of the cache. Sizes come from
 * metrics(), which chipSize() and paintChip() both use, so measuring and painting must be changed
 * together.
 */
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
#include <QPainterPath>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// A refresh that nobody waits for: its failure only means the chip keeps "@" and the id.
QCoro::Task<void> refreshQuietly(QString rootId)
{
    // The id is a by-value parameter, so the coroutine keeps its own copy across the wait even
    // when the caller's string has changed.
    try {
        co_await globalProviderContainer().read(sharedCategoryMembersCacheProvider).refresh(rootId);
    } catch (const std::exception &) {
    }
}
} // namespace

QColor AssignedToChip::contentColor()
{
    const ColorScheme &s = TT::scheme();
    // A scheme without onSurfaceVariant falls back to onSurface. backgroundColor() makes the same
    // choice at 0.12, so ink and fill share one base colour.
    return TT::color(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface, 0.7);
}

QColor AssignedToChip::backgroundColor()
{
    const ColorScheme &s = TT::scheme();
    return TT::color(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface, 0.12);
}

// The measures of one chip size in pixels: circle is the side of the whole chip without a name,
// avatar the side of the picture in both forms, and padding applies only when the name is shown.
struct AssignedToChip::Metrics
{
    QFont font;
    QMargins padding;
    int circle;
    int avatar;
};

AssignedToChip::Metrics AssignedToChip::metrics(AssignedToChipSize size)
{
    switch (size) {
    case AssignedToChipSize::small:
        return { TT::font(TT::data().labelMedium), QMargins(2, 2, 8, 2), 22, 17 };
    case AssignedToChipSize::medium:
        return { TT::font(TT::data().labelLarge), QMargins(2, 2, 8, 2), 26, 20 };
    case AssignedToChipSize::large:
        break;
    }
    TextStyle large = TT::data().labelSmall;
    // The style is a local copy, so setting its size leaves the theme's labelSmall alone.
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
    // Must be set before askForMembers(), which tests it. follow() then finds the flag up to date
    // and does not ask a second time unless the cache has changed in between.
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
    // The flag still describes the old root, so it is read again for the new one before asking.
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
    // The returned task is dropped on purpose: the result is seen through the cache's changed
    // signal, which runs follow().
    refreshQuietly(m_rootId);
}

void AssignedToChip::follow()
{
    const auto &state = globalProviderContainer().read(sharedCategoryMembersCacheProvider).value();
    const bool hasList = state.membersByRootId.contains(m_rootId);
    // The cache signals changes of other roots too, so only a switch between having and lacking
    // this root's list counts. When the list disappears, one new request goes out; when it
    // arrives, askForMembers() returns at once because m_hadList is already true.
    if (hasList != m_hadList) {
        m_hadList = hasList;
        askForMembers();
    }
    QString avatar;
    m_name = memberName(m_rootId, m_userId, &avatar);
    const QString url = ImageUtil::buildDisplayUrl(avatar);
    // An unchanged address keeps the existing view and its loaded picture. The second test creates
    // the view when the address is known but no view exists.
    if (url != m_avatarUrl || (!url.isEmpty() && !m_avatar)) {
        m_avatarUrl = url;
        // m_avatar is a QPointer and becomes null here, so an empty address leaves the chip
        // without a view and paintEvent() draws the icon.
        delete m_avatar.data();
        if (!url.isEmpty() && m_userId >= 1) {
            const int d = metrics(m_size).avatar;
            m_avatar = new NetworkImageView(url, QSize(d, d), d / 2.0, this);
            m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_avatar->show();
        }
    }
    setVisible(m_userId >= 1);
    updateGeometry();
    if (m_avatar) {
        const Metrics m = metrics(m_size);
        const QSize s = sizeHint();
        // Matches the place paintChip() gives the picture: after the left padding beside a name,
        // otherwise centred.
        const int x = m_showName ? m.padding.left() : (s.width() - m.avatar) / 2;
        m_avatar->setGeometry(x, (s.height() - m.avatar) / 2, m.avatar, m.avatar);
    }
    update();
}

// Searches the root's cached list from the front and takes the first entry with this id.
// avatarUrl, when given, is written on both outcomes, so a caller never keeps the address of an
// earlier member.
QString AssignedToChip::memberName(const QString &rootCategoryId, qint64 userId, QString *avatarUrl)
{
    const auto &members = globalProviderContainer().read(sharedCategoryMembersCacheProvider).value().membersByRootId;
    const auto it = members.constFind(rootCategoryId);
    if (it != members.constEnd()) {
        for (const SharedCategoryMember &m : *it) {
            if (m.userId == userId) {
                if (avatarUrl) {
                    *avatarUrl = m.avatar;
                }
                // A member without a username reads like an unknown one, for example "@42" for id
                // 42, but still hands out the picture address.
                return m.username.isEmpty() ? QStringLiteral("@") + QString::number(userId) : m.username;
            }
        }
    }
    if (avatarUrl) {
        avatarUrl->clear();
    }
    return QStringLiteral("@") + QString::number(userId);
}

// Adds up the parts paintChip() draws. For a small chip whose text advances 40 pixels, the width
// is 2 + 17 + 4 + 42 + 8 = 73; with a font 14 high the height is 2 + 17 + 2 = 21. Text is capped
// at 160, and a longer name is elided when painted.
QSize AssignedToChip::chipSize(const Look &look)
{
    const Metrics m = metrics(look.size);
    if (!look.showName) {
        return { m.circle, m.circle };
    }
    const QFontMetrics fm(m.font);
    const QString shown = look.name.startsWith(QLatin1Char('@')) ? look.name : QStringLiteral("@") + look.name;
    // Rounded advances fall short of the drawn text by a fraction: 2 more keep it from eliding.
    const int textWidth = std::min(fm.horizontalAdvance(shown) + 2, 160);
    const int h = std::max(m.avatar, fm.height());
    return { m.padding.left() + m.avatar + 4 + textWidth + m.padding.right(), m.padding.top() + h + m.padding.bottom() };
}

void AssignedToChip::paintChip(QPainter &p, const QRectF &box, const Look &look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Metrics m = metrics(look.size);
    HarmonyCircleBorder().paint(p, box, look.background);
    const double avatarX = box.left() + (look.showName ? m.padding.left() : (box.width() - m.avatar) / 2);
    const QRectF avatarRect(avatarX, box.top() + (box.height() - m.avatar) / 2, m.avatar, m.avatar);
    if (look.avatar.isNull()) {
        p.drawPixmap(avatarRect.toRect(), IconUtil::pixmap(QStringLiteral("person"), look.content, m.avatar,
                                              p.device() ? p.device()->devicePixelRatioF() : 1.0));
    } else {
        QPainterPath circle;
        circle.addEllipse(avatarRect);
        // The clip cuts the square picture to a circle; it must be switched off again before the
        // name is drawn, which lies outside that circle.
        p.setClipPath(circle);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(avatarRect, look.avatar, QRectF(look.avatar.rect()));
        p.setClipping(false);
    }
    if (look.showName) {
        p.setFont(m.font);
        p.setPen(look.content);
        const QString shown = look.name.startsWith(QLatin1Char('@')) ? look.name : QStringLiteral("@") + look.name;
        // What is left of the box after picture, gap and right padding. In a box 73 wide from
        // chipSize() this gives 73 - 19 - 4 - 8 = 42, just the text width measured there.
        const QRectF textRect(avatarRect.right() + 4, box.top(), box.right() - avatarRect.right() - 4 - m.padding.right(),
            box.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(m.font).elidedText(shown, Qt::ElideRight, int(textRect.width())));
    }
    p.restore();
}

AssignedToChip::Look AssignedToChip::look() const
{
    Look look;
    look.name = m_name;
    look.size = m_size;
    look.showName = m_showName;
    return look;
}

QSize AssignedToChip::sizeHint() const
{
    if (m_userId < 1) {
        return { 0, 0 };
    }
    return chipSize(look());
}

void AssignedToChip::paintEvent(QPaintEvent *)
{
    if (m_userId < 1) {
        return;
    }
    QPainter p(this);
    Look shown = look();
    if (m_avatar && m_avatar->hasImage()) {
        // The picture is the child view's; the icon would show around its edge.
        shown.avatar = QPixmap(1, 1);
        shown.avatar.fill(Qt::transparent);
    }
    paintChip(p, rect(), shown);
}

} // namespace tarnwick
