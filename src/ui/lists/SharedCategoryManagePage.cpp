/*
 * Shows the members of a shared category and lets the signed-in user change roles, remove members,
 * quit and invite. Requests to the usecase run as coroutines that hold the page through a
 * QPointer, because it can be closed before the reply is in. load() fills m_members and
 * showMembers() turns them into model rows with the same indexes, so the rows must be rebuilt
 * whenever the members change. actionsFor() decides what a row offers; the painted pills, the hit
 * test and runAction() all go by it.
 */
#include "ui/lists/SharedCategoryManagePage.h"

#include "core/account/UserInfo.h"
#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/SharedCategoryMemberRole.h"
#include "core/categories/SharedCategoryUsecase.h"
#include "core/db/CategoryDao.h"
#include "core/db/ChangeHub.h"
#include "core/sync/CategorySharingException.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ImageUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <utility>

namespace tarnwick {

namespace {

// Item roles of a member row, written by showMembers() (the picture by fetchAvatar() as well) and
// read by MemberDelegate. They must differ from kKeyRole, which the same items carry.
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kRoleLabelRole = Qt::UserRole + 2;
constexpr int kActionsRole = Qt::UserRole + 3;
constexpr int kAvatarRole = Qt::UserRole + 4;
constexpr int kMemberRowHeight = 64;
constexpr int kAvatarSize = 40;

// Used by pillRects() and by the painting alike, so that icon and label sit inside the box that
// was measured for them.
constexpr int kPillHeight = 28;
constexpr int kPillIcon = 14;
constexpr int kPillPadding = 10;
constexpr int kPillGap = 4;

// Measuring and painting share this font; with two different ones a label could outgrow its pill.
QFont pillFont()
{
    return ToolkitTheme::font(ToolkitTheme::data().labelLarge);
}

QString pillIcon(SharedCategoryManagePage::MemberAction action)
{
    switch (action) {
    case SharedCategoryManagePage::MemberAction::role:
        return QStringLiteral("member_role");
    case SharedCategoryManagePage::MemberAction::quit:
        return QStringLiteral("logout");
    // Breaks out to the last return, which also answers for a value outside the enum, so each path
    // returns an icon.
    case SharedCategoryManagePage::MemberAction::remove:
        break;
    }
    return QStringLiteral("member_remove");
}

// The pill buttons of a member row (an icon and a label each), from the right end. Painting and
// the hit test both lay them out here, so a press lands on the pill it sees.
QList<QRect> pillRects(const QRect &row, const QList<int> &actions)
{
    // Placed from the last action to the first, but prepended, so that the rect at i belongs to
    // the action at i. In a row with right edge 399 and two pills 68 wide, the last covers 316 to
    // 383; the next one ends at 316 - 8 = 308 and starts at 241.
    const QFontMetrics metrics(pillFont());
    QList<QRect> rects;
    int right = row.right() - 16;
    for (int i = static_cast<int>(actions.size()) - 1; i >= 0; --i) {
        const QString label
            = SharedCategoryManagePage::actionLabel(static_cast<SharedCategoryManagePage::MemberAction>(actions.at(i)));
        // Everything but the label adds up to 10 + 14 + 4 + 10 + 2 = 40, so a label 28 wide gives
        // a pill of 68.
        const int width = kPillPadding + kPillIcon + kPillGap + metrics.horizontalAdvance(label) + kPillPadding + 2;
        const QRect r(right - width + 1, row.top() + (row.height() - kPillHeight) / 2, width, kPillHeight);
        rects.prepend(r);
        right = r.left() - 8;
    }
    return rects;
}

// Paints a member row from the item's roles and keeps no data of its own. The pills are only drawn
// here; clicks on them reach the page's eventFilter(), which finds the pill through actionRect().
class MemberDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), kMemberRowHeight);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ThemeData &theme = ToolkitTheme::data();
        const ColorScheme &s = theme.scheme;
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The avatar: the member's picture in a circle once it has arrived, a person on a
        // neutral circle until then and when there is none.
        const QRect avatar(r.left() + 16, r.top() + (r.height() - kAvatarSize) / 2, kAvatarSize, kAvatarSize);
        p->setPen(Qt::NoPen);
        p->setBrush(ToolkitTheme::color(s.surfaceVariant));
        p->drawEllipse(avatar);
        const QPixmap picture = index.data(kAvatarRole).value<QPixmap>();
        if (!picture.isNull()) {
            // The inner save and restore limit the circular clip to the picture. Without them the
            // name and the pills, painted later, would be clipped away too.
            p->save();
            QPainterPath circle;
            circle.addEllipse(QRectF(avatar));
            p->setClipPath(circle);
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawPixmap(avatar, picture);
            p->restore();
        } else {
            // Taking 10 off each side of the 40 wide circle leaves the 20 wide square in its
            // middle for the icon.
            p->drawPixmap(avatar.adjusted(10, 10, -10, -10),
                IconUtil::pixmap(QStringLiteral("person"), ToolkitTheme::color(s.onSurfaceVariant), 20,
                    p->device()->devicePixelRatioF()));
        }
        QList<int> actions;
        for (const QVariant &v : index.data(kActionsRole).toList()) {
            actions.append(v.toInt());
        }
        const QList<QRect> pills = pillRects(r, actions);
        const int textLeft = avatar.right() + 12;
        // The text stops 8 short of the leftmost pill, or at the right margin when the row has
        // none. The leftmost pill is the first, as pillRects() keeps the order of the actions.
        const int textRight = pills.isEmpty() ? r.right() - 16 : pills.first().left() - 8;
        p->setPen(ToolkitTheme::color(s.onSurface));
        p->setFont(ToolkitTheme::font(theme.bodyLarge));
        const QRect name(textLeft, r.top() + 12, textRight - textLeft, 22);
        // simplified() turns line breaks and runs of spaces in a name into single spaces, so the
        // name keeps to its one line before it is shortened to fit.
        p->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(index.data(kNameRole).toString().simplified(), Qt::ElideRight, name.width()));
        p->setPen(ToolkitTheme::color(s.onSurface, 0.5));
        p->setFont(ToolkitTheme::font(theme.bodySmall));
        p->drawText(QRect(textLeft, r.top() + 34, textRight - textLeft, 18), Qt::AlignVCenter | Qt::AlignLeft,
            index.data(kRoleLabelRole).toString());
        p->setFont(pillFont());
        for (int i = 0; i < actions.size(); ++i) {
            const auto action = static_cast<SharedCategoryManagePage::MemberAction>(actions.at(i));
            // Quitting and removing take the error colours; changing a role takes the primary
            // ones.
            const bool danger = action != SharedCategoryManagePage::MemberAction::role;
            const QRect box = pills.at(i);
            QPainterPath pill;
            pill.addRoundedRect(QRectF(box), kPillHeight / 2.0, kPillHeight / 2.0);
            p->fillPath(pill, ToolkitTheme::color(danger ? s.errorContainer : s.primaryContainer));
            const QColor ink = ToolkitTheme::color(danger ? s.onErrorContainer : s.onPrimaryContainer);
            const QRect icon(box.left() + kPillPadding, box.top() + (box.height() - kPillIcon) / 2, kPillIcon, kPillIcon);
            p->drawPixmap(icon, IconUtil::pixmap(pillIcon(action), ink, kPillIcon, p->device()->devicePixelRatioF()));
            p->setPen(ink);
            p->drawText(box.adjusted(kPillPadding + kPillIcon + kPillGap, 0, -kPillPadding, 0),
                Qt::AlignVCenter | Qt::AlignLeft, SharedCategoryManagePage::actionLabel(action));
        }
        // The divider under the row.
        p->fillRect(QRect(r.left() + 16, r.bottom(), r.width() - 32, 1), ToolkitTheme::color(s.outlineVariant));
        p->restore();
    }
};

// Returned without a parent: the layout that the line is added to gives it one, so a caller has to
// add it to a layout that belongs to a widget.
QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    ToolkitTheme::follow(line, [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, ToolkitTheme::color(ToolkitTheme::scheme().outlineVariant));
        line->setPalette(pal);
    });
    return line;
}

SharedCategoryUsecase &defaultUsecase()
{
    return globalProviderContainer().read(sharedCategoryUsecaseProvider);
}

} // namespace

QString SharedCategoryManagePage::actionLabel(MemberAction action)
{
    switch (action) {
    case MemberAction::role:
        return QStringLiteral("权限");
    case MemberAction::quit:
        return QStringLiteral("退出");
    // Leaves the switch for the last return, as in pillIcon(), so an unexpected value still gets a
    // label.
    case MemberAction::remove:
        break;
    }
    return QStringLiteral("移除");
}

// Without a usecase the one in the provider container is used. One that is passed in is not
// deleted by the destructor, and it has to outlive the page, which keeps using it.
SharedCategoryManagePage::SharedCategoryManagePage(
    QString rootCategoryId, QString rootTitle, qint64 ownerId, SharedCategoryUsecase *usecase, QWidget *parent)
    : QWidget(parent)
    , m_rootId(std::move(rootCategoryId))
    , m_rootTitle(std::move(rootTitle))
    , m_ownerId(ownerId)
    , m_usecase(usecase ? usecase : &defaultUsecase())
{
    setObjectName(QStringLiteral("SharedCategoryManagePage"));
    const UserInfo &user = globalProviderContainer().read(userInfoProvider).value();
    // The user is read once, at construction. No login gives -1, and the check below treats any id
    // under 1 as signed out, so a login with id 0 gets the signed-out page too.
    m_currentUserId = user.isLogin() ? user.userId : -1;
    if (m_currentUserId < 1) {
        buildSignedOut();
    } else {
        buildSignedIn();
        PageUtil::closeOnSignOut(this);
    }
}

SharedCategoryManagePage::~SharedCategoryManagePage()
{
    // A waiting reload is cancelled with the page. The value 0 means that none is waiting.
    if (m_debounce) {
        Clock::instance().cancel(m_debounce);
    }
}

void SharedCategoryManagePage::buildSignedOut()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SidePageTitleBar(m_rootTitle, this));
    auto *text = ToolkitTheme::label(QStringLiteral("登录后可查看成员与邀请信息"), &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.7); }, this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 1);
    // Once, after the first build, while the page is still there.
    QPointer<SharedCategoryManagePage> self(this);
    // Queued, since this runs inside the constructor and the dialog should open on a finished
    // page. The pointer is checked again because the page may be gone by the time the call is
    // delivered.
    QMetaObject::invokeMethod(
        this, [self] { if (self) { TaskLeftSliderWidget::showLoginGuideDialog(self); } }, Qt::QueuedConnection);
}

// The header and the invite row are built before the list, which takes them as its header and
// footer. showMembers() touches the model, the empty text, the invite row and the header labels,
// so it may only run once all of them exist.
void SharedCategoryManagePage::buildSignedIn()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SidePageTitleBar(QStringLiteral("分类成员"), this));

    m_header = new QWidget;
    auto *headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto *headRow = new QWidget(m_header);
    // eventFilter() recognises the row by this name; under another name a click on it would no
    // longer reload the members.
    headRow->setObjectName(QStringLiteral("memberHeader"));
    headRow->setCursor(Qt::PointingHandCursor);
    headRow->installEventFilter(this);
    auto *h = new QHBoxLayout(headRow);
    h->setContentsMargins(16, 12, 16, 12);
    m_headerIcon = new QLabel(headRow);
    m_headerIcon->setFixedSize(24, 24);
    h->addWidget(m_headerIcon);
    h->addSpacing(12);
    m_headerTitle = ToolkitTheme::label(QString(), &ThemeData::titleMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, headRow, 700);
    m_headerTitle->setObjectName(QStringLiteral("memberHeaderTitle"));
    h->addWidget(m_headerTitle, 1);
    m_headerBusy = new Spinner(
        Spinner::Kind::ring, 16, [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon); }, 1000,
        headRow);
    m_headerBusy->setObjectName(QStringLiteral("memberLoading"));
    // Hidden at first; followHeader() shows it for as long as m_loading is set.
    m_headerBusy->hide();
    h->addWidget(m_headerBusy);
    headerColumn->addWidget(headRow);

    auto *hint = new QWidget(m_header);
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(16, 10, 16, 10);
    auto *info = new QLabel(hint);
    info->setFixedSize(18, 18);
    hintRow->addWidget(info);
    hintRow->addWidget(ToolkitTheme::label(QStringLiteral("成员如何加入：左侧边栏底部添加-加入共享分类"),
                           &ThemeData::bodySmall,
                           [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSecondaryContainer); }, hint),
        1);
    hint->setAutoFillBackground(true);
    ToolkitTheme::follow(hint, [hint, info] {
        QPalette pal = hint->palette();
        pal.setColor(QPalette::Window, ToolkitTheme::color(ToolkitTheme::scheme().secondaryContainer, 0.6));
        hint->setPalette(pal);
        info->setPixmap(IconUtil::pixmap(
            QStringLiteral("info"), ToolkitTheme::color(ToolkitTheme::scheme().onSecondaryContainer), 18));
    });
    auto *hintBox = new QWidget(m_header);
    auto *hintBoxLayout = new QVBoxLayout(hintBox);
    hintBoxLayout->setContentsMargins(16, 0, 16, 8);
    hintBoxLayout->addWidget(hint);
    headerColumn->addWidget(hintBox);
    headerColumn->addWidget(divider());
    m_empty = ToolkitTheme::label(QStringLiteral("暂无成员"), &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.5); }, m_header);
    m_empty->setObjectName(QStringLiteral("noMembers"));
    m_empty->setContentsMargins(16, 16, 16, 16);
    headerColumn->addWidget(m_empty);

    m_invite = new QWidget;
    m_invite->setObjectName(QStringLiteral("inviteMember"));
    m_invite->setCursor(Qt::PointingHandCursor);
    m_invite->installEventFilter(this);
    auto *inviteColumn = new QVBoxLayout(m_invite);
    inviteColumn->setContentsMargins(0, 0, 0, 0);
    auto *inviteRow = new QHBoxLayout;
    inviteRow->setContentsMargins(16, 12, 16, 12);
    // The add icon on a circle as large as a member's picture, so it lines up with the rows.
    auto *plus = new QLabel(m_invite);
    plus->setFixedSize(kAvatarSize, kAvatarSize);
    ToolkitTheme::follow(plus, [plus] {
        const ColorScheme &s = ToolkitTheme::scheme();
        const qreal dpr = plus->devicePixelRatioF();
        // Sized in device pixels: at a ratio of 2 the pixmap is 80 by 80. The ratio set on it lets
        // the painter keep working in 40 by 40 logical units, so the circle stays sharp.
        QPixmap circle(QSize(kAvatarSize, kAvatarSize) * dpr);
        circle.setDevicePixelRatio(dpr);
        circle.fill(Qt::transparent);
        QPainter p(&circle);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(s.primaryContainer));
        p.drawEllipse(QRectF(0, 0, kAvatarSize, kAvatarSize));
        // The offset of 8 centres the icon: (40 - 24) / 2.
        p.drawPixmap(QRect(8, 8, 24, 24),
            IconUtil::pixmap(QStringLiteral("add"), ToolkitTheme::color(s.onPrimaryContainer), 24, dpr));
        // Ends the painting before the label takes the pixmap; otherwise the painter would stay
        // active on it until the lambda returns.
        p.end();
        plus->setPixmap(circle);
    });
    inviteRow->addWidget(plus);
    inviteRow->addSpacing(12);
    inviteRow->addWidget(
        ToolkitTheme::label(
            QStringLiteral("邀请成员"), &ThemeData::bodyLarge,
            [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, m_invite),
        1);
    inviteColumn->addLayout(inviteRow);
    inviteColumn->addWidget(divider());

    m_model = new QStandardItemModel(this);
    m_list = new ProxyDropableReorderableListView(this);
    m_list->setObjectName(QStringLiteral("memberList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new MemberDelegate(m_list));
    m_list->setHeader(m_header);
    m_list->setFooter(m_invite);
    // A move changes nothing: the rows have to stay in the order of m_members, which is looked up
    // by row index.
    m_list->setOnReorder([](int, int) {});
    // The pills are painted and not widgets, so clicks on them have to be caught at the viewport,
    // where the rows' mouse events arrive.
    m_list->rowsView()->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);

    // Without an id there is nothing to watch, and loadMembers() returns early as well; the page
    // then keeps the title it was given and the text for no members.
    if (!m_rootId.isEmpty()) {
        m_rootQuery = CategoryDao::instance().watchCategory(m_rootId);
        // The cast is not checked at run time, so the type named here has to be the one that
        // watchCategory() really returns.
        static_cast<LiveQuery<std::optional<CategoryEntity>> *>(m_rootQuery.get())
            ->listen(this, [this](const std::optional<CategoryEntity> &row) {
                m_root = row;
                followHeader();
            });
        // A burst of member changes (a download) reloads once, after 600 ms of quiet.
        ChangeHub::instance().subscribe(ChangeHub::Table::CategoryMember, this, [this] {
            // Each change replaces the waiting timer. Changes at 0, 200 and 500 ms lead to a
            // single reload at 1100 ms.
            if (m_debounce) {
                Clock::instance().cancel(m_debounce);
            }
            m_debounce = Clock::instance().schedule(600, this, [this] {
                // Reset first, as this timer has already fired and neither the next change nor the
                // destructor should cancel its old id.
                m_debounce = 0;
                reloadAfterChange();
            });
        });
    }
    followHeader();
    // Draws the page before anything has loaded. The first load is queued below, so it starts
    // after the constructor has returned.
    showMembers();
    QPointer<SharedCategoryManagePage> self(this);
    QMetaObject::invokeMethod(this, [self] { if (self) { self->loadMembers(); } }, Qt::QueuedConnection);
}

void SharedCategoryManagePage::followHeader()
{
    // The watched category's own title comes first, then the title given at construction, then a
    // fixed text. A rename therefore shows up here as soon as the query reports the row.
    QString title = m_root && !m_root->title.isEmpty() ? m_root->title : m_rootTitle;
    if (title.isEmpty()) {
        title = QStringLiteral("工作区名称");
    }
    m_headerTitle->setText(title);
    // The dimmed colour stands in while the category row has not arrived, is not there, or carries
    // no colour.
    QColor color = ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.4);
    if (m_root && !m_root->color.isEmpty()) {
        color = ColorUtil::fromColorText(m_root->color);
    }
    m_headerIcon->setPixmap(IconUtil::pixmap(QStringLiteral("category"), color, 24, devicePixelRatioF()));
    m_headerBusy->setVisible(m_loading);
}

SharedCategoryMemberRole SharedCategoryManagePage::currentRole() const
{
    // The owner is known by id, even before the members have loaded. Anyone else counts as a
    // viewer until a list with their own entry is in, so the offered actions can change after the
    // first load.
    if (m_currentUserId == m_ownerId) {
        return SharedCategoryMemberRole::owner;
    }
    for (const SharedCategoryMember &m : m_members) {
        if (m.userId == m_currentUserId) {
            return m.role();
        }
    }
    return SharedCategoryMemberRole::viewer;
}

QList<SharedCategoryManagePage::MemberAction> SharedCategoryManagePage::actionsFor(
    const SharedCategoryMember &member) const
{
    // Rights depend on two roles, the current user's and the member's. The order of appending is
    // the order of the pills from left to right.
    const SharedCategoryMemberRole me = currentRole();
    QList<MemberAction> actions;
    if (!SharedCategoryRoles::assignableRoles(me, member.role()).isEmpty()) {
        actions.append(MemberAction::role);
    }
    // Offered on the user's own row only, and not to an owner. For user 7 with another role, the
    // row of member 7 gets it and the row of member 8 does not.
    if (member.userId == m_currentUserId && member.role() != SharedCategoryMemberRole::owner) {
        actions.append(MemberAction::quit);
    }
    if (SharedCategoryRoles::canRemove(me, member.role())) {
        actions.append(MemberAction::remove);
    }
    return actions;
}

void SharedCategoryManagePage::showMembers()
{
    // All rows are made anew, because a new list can change the user's own role and with it the
    // actions of every other row. Pictures already fetched come back from m_avatars.
    m_model->clear();
    for (const SharedCategoryMember &m : m_members) {
        auto *item = new QStandardItem;
        item->setData(QString::number(m.userId), ProxyDropableReorderableListView::kKeyRole);
        // A member without a name is shown by the user id.
        item->setData(m.username.isEmpty() ? QString::number(m.userId) : m.username, kNameRole);
        item->setData(SharedCategoryRoles::label(m.role()), kRoleLabelRole);
        QVariantList actions;
        for (MemberAction a : actionsFor(m)) {
            actions.append(static_cast<int>(a));
        }
        item->setData(actions, kActionsRole);
        // Only addresses the picture rule allows are fetched (ImageUtil::fetchImage), each once.
        const QString url = ImageUtil::buildDisplayUrl(m.avatar);
        if (!url.isEmpty()) {
            // The null picture goes in before the fetch starts, so two members with one address,
            // or a rebuild during the fetch, do not ask twice. It must come first also because a
            // fetch that finishes at once stores its picture during the call, and a later insert
            // would overwrite it. After a failure the null stays, so the address is not tried
            // again while this page lives.
            if (!m_avatars.contains(url)) {
                m_avatars.insert(url, QPixmap());
                fetchAvatar(QPointer<SharedCategoryManagePage>(this), url);
            }
            item->setData(m_avatars.value(url), kAvatarRole);
        }
        m_model->appendRow(item);
    }
    // During a load the list may be empty only because the reply is not in yet, so the text waits
    // until the load is over.
    m_empty->setVisible(m_members.isEmpty() && !m_loading);
    m_invite->setVisible(SharedCategoryRoles::canInvite(currentRole()));
    // Brings the spinner in line with m_loading, which load() changes right before calling this
    // method.
    followHeader();
}

QPixmap SharedCategoryManagePage::avatarOf(int memberIndex) const
{
    // The signed-out page builds no model, hence the null check. The result is also null while the
    // picture is loading or when it could not be had.
    if (!m_model || memberIndex < 0 || memberIndex >= m_model->rowCount()) {
        return {};
    }
    return m_model->item(memberIndex)->data(kAvatarRole).value<QPixmap>();
}

// Both parameters are taken by value, so the coroutine keeps its own copies. A reference to the
// caller's url would dangle once the caller has gone on after the first wait.
QCoro::Task<void> SharedCategoryManagePage::fetchAvatar(QPointer<SharedCategoryManagePage> page, QString url)
{
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(url);
    if (!page || !bytes) {
        co_return;
    }
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull()) {
        co_return;
    }
    // Filled and cut to the middle square, so the circle shows the picture undistorted.
    const qreal dpr = page->devicePixelRatioF();
    // At a ratio of 2 the side is 80. A picture of 200 by 100 is scaled to 160 by 80, and the cut
    // starts at x = (160 - 80) / 2 = 40, which leaves the middle 80 by 80.
    const QSize side = QSize(kAvatarSize, kAvatarSize) * dpr;
    const QImage filled = image.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap picture = QPixmap::fromImage(filled.copy(QRect(
        QPoint((filled.width() - side.width()) / 2, (filled.height() - side.height()) / 2), side)));
    picture.setDevicePixelRatio(dpr);
    page->m_avatars.insert(url, picture);
    // Rows are found by address and not by a remembered index, since the list may have been
    // rebuilt during the fetch, and several members can share one picture. The model can be
    // shorter than m_members here, when a fetch finishes while showMembers() is still adding rows.
    for (int row = 0; row < page->m_members.size() && row < page->m_model->rowCount(); ++row) {
        if (ImageUtil::buildDisplayUrl(page->m_members.at(row).avatar) == url) {
            page->m_model->item(row)->setData(picture, kAvatarRole);
        }
    }
}

void SharedCategoryManagePage::loadMembers()
{
    // Only one load runs at a time. A click on the header during a load is dropped here, while
    // reloadAfterChange() remembers its request.
    if (m_rootId.isEmpty() || m_currentUserId < 1 || m_loading) {
        return;
    }
    load(QPointer<SharedCategoryManagePage>(this));
}

void SharedCategoryManagePage::reloadAfterChange()
{
    // Several changes during one load set the same flag, so they lead to one more load and not to
    // several.
    if (m_loading) {
        // The reply under way may have been asked for before the change (just after a join):
        // load once more when it is in.
        m_reloadAfterLoad = true;
        return;
    }
    loadMembers();
}

QCoro::Task<void> SharedCategoryManagePage::load(QPointer<SharedCategoryManagePage> page)
{
    // Set before the rows are shown again, so the spinner appears and the text for no members
    // stays away. Up to the first wait the page is certain to exist, as loadMembers() has just
    // passed itself in.
    page->m_loading = true;
    page->showMembers();
    // Copied out of the page because it may be destroyed during the wait; the request goes on with
    // these locals.
    SharedCategoryUsecase *usecase = page->m_usecase;
    const QString rootId = page->m_rootId;
    try {
        QList<SharedCategoryMember> members = co_await usecase->getMembers(rootId);
        if (page) {
            page->m_members = std::move(members);
        }
    } catch (const std::exception &e) {
        // The members of the last successful load stay in the list. The message appears even when
        // the page has been closed meanwhile.
        ToastUtil::showError(QString::fromUtf8(e.what()));
    }
    if (page) {
        page->m_loading = false;
        page->showMembers();
        // The flag is read and cleared in one step, so the extra load does not ask for another.
        // m_loading has to be false by now, or loadMembers() would return at once and the change
        // would be missed.
        if (std::exchange(page->m_reloadAfterLoad, false)) {
            page->loadMembers();
        }
    }
}

void SharedCategoryManagePage::runAction(int memberIndex, MemberAction action)
{
    // An index out of range, or an action that the row does not offer to this user, is ignored.
    if (memberIndex < 0 || memberIndex >= m_members.size() || !actionsFor(m_members.at(memberIndex)).contains(action)) {
        return;
    }
    const SharedCategoryMember member = m_members.at(memberIndex);
    QPointer<SharedCategoryManagePage> self(this);
    if (action == MemberAction::role) {
        chooseRole(member);
        return;
    }
    SimpleDialogOptions options;
    options.isDangerous = true;
    options.cancelText = QStringLiteral("取消");
    if (action == MemberAction::remove) {
        options.okText = QStringLiteral("移除");
        // Takes the user id and not the row index: a reload while the dialog is open can reorder
        // the members, and the index would then mean someone else.
        options.onOk = [self, id = member.userId] {
            if (self) {
                quit(self, id, false);
            }
        };
        DialogUtil::showSimpleDialog(this,
            QStringLiteral("确定移出此成员吗？移出后对方将无法再查看此工作区中的内容，请谨慎操作！"), QStringLiteral("提示"),
            options);
        return;
    }
    options.okText = QStringLiteral("退出");
    // Quitting is offered on the user's own row only, so the current user's id is the one of that
    // row.
    options.onOk = [self] {
        if (self) {
            quit(self, self->m_currentUserId, true);
        }
    };
    DialogUtil::showSimpleDialog(
        this, QStringLiteral("确定要退出该工作区吗？退出后将无法再查看其中的内容，请谨慎操作！"), QStringLiteral("提示"), options);
}

void SharedCategoryManagePage::chooseRole(const SharedCategoryMember &member)
{
    const QList<SharedCategoryMemberRole> roles = SharedCategoryRoles::assignableRoles(currentRole(), member.role());
    QPointer<SharedCategoryManagePage> self(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    for (int i = 0; i < roles.size(); ++i) {
        const SharedCategoryMemberRole role = roles.at(i);
        auto *row = new RowButton(content);
        row->setObjectName(QStringLiteral("sheetItem%1").arg(i));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 8, 16, 8);
        auto *texts = new QVBoxLayout;
        texts->addWidget(ToolkitTheme::label(SharedCategoryRoles::label(role), &ThemeData::bodyLarge,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, row));
        texts->addWidget(ToolkitTheme::label(SharedCategoryRoles::description(role), &ThemeData::bodySmall,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); }, row));
        h->addLayout(texts, 1);
        // The tick marks the role the member had when the sheet was opened; a later reload does
        // not move it.
        if (role == member.role()) {
            auto *check = new QLabel(row);
            check->setPixmap(IconUtil::pixmap(
                QStringLiteral("check"), ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon), 20));
            h->addWidget(check);
        }
        // The labels let the mouse through, so a click on the texts or the tick lands on the row
        // button.
        for (QLabel *label : row->findChildren<QLabel *>()) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Choosing the present role again still sends it.
        connect(row, &QAbstractButton::clicked, row, [self, row, role, id = member.userId] {
            ModalLayer::dismissEnclosing(row, QVariant());
            if (self) {
                changeRole(self, role, id);
            }
        });
        column->addWidget(row);
    }
    CustomSheetOptions options;
    options.title = QStringLiteral("修改权限");
    BottomSheetUtil::showCustomBottomSheet(this, content, options);
}

QCoro::Task<void> SharedCategoryManagePage::changeRole(
    QPointer<SharedCategoryManagePage> page, SharedCategoryMemberRole role, qint64 userId)
{
    SharedCategoryUsecase *usecase = page->m_usecase;
    const QString rootId = page->m_rootId;
    // Becomes true only after the update came back without an exception. The success message and
    // the reload stay outside the try block, so that a failure in them is not reported as a failed
    // role change.
    bool done = false;
    try {
        co_await usecase->updateMemberRole(role, rootId, userId);
        done = true;
    } catch (const CategorySharingException &e) {
        // A sharing error brings its own message for the user; other exceptions get the fixed text
        // below.
        ToastUtil::showError(e.message());
    } catch (const std::exception &) {
        ToastUtil::showError(QStringLiteral("权限更新失败"));
    }
    if (done) {
        ToastUtil::showSuccess(QStringLiteral("权限已更新"));
        if (page) {
            // loadMembers() would drop the request if a load were under way, and that reply might
            // still carry the old role. This method asks for another load in that case.
            page->reloadAfterChange();
        }
    }
}

// Serves both leaving and removing. The request is the same with a different user id; `self` only
// decides what follows a success, closing the page or loading the members again.
QCoro::Task<void> SharedCategoryManagePage::quit(QPointer<SharedCategoryManagePage> page, qint64 userId, bool self)
{
    SharedCategoryUsecase *usecase = page->m_usecase;
    const QString rootId = page->m_rootId;
    const QuitCategoryOutcome outcome = co_await usecase->quit(userId, rootId);
    // Failure comes back in the outcome, with its message. The page and its list are left as they
    // were.
    if (!outcome.done) {
        ToastUtil::showError(outcome.message);
        co_return;
    }
    ToastUtil::showSuccess(outcome.message);
    if (self) {
        if (page) {
            PageUtil::closePage(page);
        }
        co_return;
    }
    if (page) {
        page->reloadAfterChange();
    }
}

void SharedCategoryManagePage::invite()
{
    // The same rule hides the invite row in showMembers(); it is asked again when the click
    // arrives.
    if (!SharedCategoryRoles::canInvite(currentRole())) {
        return;
    }
    fetchInviteCode(QPointer<SharedCategoryManagePage>(this));
}

QCoro::Task<void> SharedCategoryManagePage::fetchInviteCode(QPointer<SharedCategoryManagePage> page)
{
    SharedCategoryUsecase *usecase = page->m_usecase;
    const SharedCategoryUsecase::InviteCodeOutcome outcome = co_await usecase->inviteCodeOrReason(page->m_rootId);
    const std::optional<QString> &code = outcome.code;
    // A missing code and an empty one are both treated as a failure.
    if (!code || code->isEmpty()) {
        // The server's reason when it refused (a viewer may not invite), else "未知错误".
        ToastUtil::showError(outcome.failure.isEmpty() ? QStringLiteral("未知错误") : outcome.failure);
        co_return;
    }
    // Checked only after the failure message, so a refusal is still reported when the page has
    // gone. The sheet needs the page to open on, so a code that arrives too late is dropped.
    if (!page) {
        co_return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    auto *codeLabel = ToolkitTheme::label(
        *code, &ThemeData::headlineMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, content);
    // eventFilter() finds the label by this name and copies its whole text, so the label must hold
    // the code and nothing else.
    codeLabel->setObjectName(QStringLiteral("inviteCode"));
    codeLabel->setAlignment(Qt::AlignCenter);
    codeLabel->setCursor(Qt::PointingHandCursor);
    // The label sits in the sheet, but the page handles its clicks. Qt removes the filter by
    // itself if the page is destroyed first.
    codeLabel->installEventFilter(page);
    column->addWidget(codeLabel);
    column->addWidget(ToolkitTheme::label(
        QStringLiteral("点击邀请码复制，并发送给朋友，对方可使用此码加入工作区，邀请码有效期为10分钟。"), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); }, content));
    CustomSheetOptions options;
    options.title = QStringLiteral("邀请码");
    BottomSheetUtil::showCustomBottomSheet(page, content, options);
}

QRect SharedCategoryManagePage::actionRect(int memberIndex, MemberAction action) const
{
    // An unknown index, an action not offered and the signed-out page, which has no list, all give
    // an empty rect, and that contains no point.
    if (!m_list || memberIndex < 0 || memberIndex >= m_members.size()) {
        return {};
    }
    const QList<MemberAction> actions = actionsFor(m_members.at(memberIndex));
    const int at = static_cast<int>(actions.indexOf(action));
    if (at < 0) {
        return {};
    }
    QList<int> numbers;
    for (MemberAction a : actions) {
        numbers.append(static_cast<int>(a));
    }
    // Uses the place among the offered actions and not the enum value: when a row offers role and
    // remove, remove is at 1 and gets the second rect. visualRect() is in viewport coordinates,
    // like the click position in eventFilter().
    return pillRects(m_list->rowsView()->visualRect(m_model->index(memberIndex, 0)), numbers).at(at);
}

bool SharedCategoryManagePage::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first, because the cast to QMouseEvent only holds for mouse events. All
    // else goes on to the base class.
    if (event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) {
        return QWidget::eventFilter(watched, event);
    }
    const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
    // The header row and the code label are not kept in members, so they are told apart by object
    // name; the invite row and the list are compared by pointer.
    if (watched->objectName() == QStringLiteral("memberHeader")) {
        loadMembers();
        return true;
    }
    if (watched == m_invite) {
        invite();
        return true;
    }
    if (watched->objectName() == QStringLiteral("inviteCode")) {
        QApplication::clipboard()->setText(static_cast<QLabel *>(watched)->text());
        ToastUtil::showSuccess(QStringLiteral("复制成功"));
        return true;
    }
    if (m_list && watched == m_list->rowsView()->viewport()) {
        const QModelIndex index = m_list->rowsView()->indexAt(pos);
        // A click below the last row gives an invalid index. The bound on m_members guards the
        // at() call that follows.
        if (index.isValid() && index.row() < m_members.size()) {
            // The rects come from the same layout as the painting, and pills do not overlap, so at
            // most one contains the click. A click elsewhere in the row falls through to the
            // list's own handling.
            for (MemberAction action : actionsFor(m_members.at(index.row()))) {
                if (actionRect(index.row(), action).contains(pos)) {
                    runAction(index.row(), action);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnwick
