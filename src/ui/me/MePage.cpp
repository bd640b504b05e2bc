/*
 * Builds the personal page: a header for the user at the top, then rows that open other pages, the
 * help site or a share action. The rows are made once in the constructor, while rebuildHeader
 * throws the header's contents away and makes them again whenever the user record, the theme
 * record or the toolkit theme changes. It also writes the theme's name into its row. Taps check
 * the login state when they happen, through LoginCheckUtil, and show the login dialog to someone
 * who is not signed in.
 */
#include "ui/me/MePage.h"

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/me/SiteConfig.h"
#include "core/net/LoginCheckUtil.h"
#include "core/shell/PackageUtil.h"
#include "core/shell/ThemeInfo.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ImageUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/account/AvatarView.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/SvgPicture.h"
#include "ui/toolkit/TapRow.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace tarnwick {

namespace {

// A filled circle in the primary colour, beside the theme's name.
class MePrimaryDot : public QWidget
{
public:
    explicit MePrimaryDot(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is read at each paint, so a repaint is enough after a theme change.
        p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().primary));
        p.drawEllipse(rect());
    }
};

// A small rounded label on a fill (the server's note, or "登录").
QLabel *meChip(const QString &text, const QColor &fill, const QColor &ink, bool bold, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    // The text may come from the user record, and plain format shows any markup in it literally.
    chip->setTextFormat(Qt::PlainText);
    // HexArgb keeps the alpha of both colours, which the plain name() would drop.
    chip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 1px 6px; "
                       "font-weight: %3; }")
            .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb),
                bold ? QStringLiteral("700") : QStringLiteral("400")));
    QFont f = ToolkitTheme::font(ToolkitTheme::data().bodySmall);
    chip->setFont(f);
    return chip;
}

// Deletes the header's pieces at once, nested rows included, so that nothing finds the old ones;
// the header is rebuilt only from record and theme changes, never from its own event handlers.
void clearMeHeaderLayout(QLayout *layout)
{
    // takeAt hands over the item, so it must be deleted here. A nested layout is its own item: it
    // is emptied first, because deleting a layout does not delete the widgets it arranges. For
    // nested layouts and stretches widget() is null, and deleting null does nothing.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            clearMeHeaderLayout(inner);
        }
        delete item->widget();
        delete item;
    }
}

void openMeRoute(QWidget *context, const QString &routeName)
{
    PageUtil::openPage(context, routeName);
}

} // namespace

QString MePage::headerTitle(const UserInfo &user)
{
    // An id of -1 marks the guest, whatever name the record holds.
    return user.userId == -1 ? QStringLiteral("游客模式") : user.username;
}

QString MePage::headerSubtitle(const UserInfo &user, bool signedIn)
{
    // The sign-in state decides before the id is looked at. A signed-in user 42 who is a seed user
    // gets "ID: 42  🌱", and both marks can appear, the seed first.
    if (!signedIn) {
        return QStringLiteral("点击登录享受完整功能");
    }
    QString text = QStringLiteral("ID: ") + QString::number(user.userId);
    if (user.isSeedUser) {
        text += QStringLiteral("  🌱");
    }
    if (user.isDonateUser) {
        text += QStringLiteral("  🏵");
    }
    return text;
}

// With no download site configured the text simply ends after the invitation, since pageOf then
// gives an empty string. Without PackageUtil a fixed name is used.
QString MePage::shareText()
{
    const QString appName
        = PackageUtil::instance() ? PackageUtil::instance()->appName() : QStringLiteral("Tarnwick");
    return QStringLiteral("【") + appName
        + QStringLiteral("】是一款多平台、高颜值的清单、笔记软件，我正在使用，你也来试试吧！")
        + SiteConfig::pageOf(SiteConfig::current().downloadSite, QString());
}

MePage::MePage(QWidget *parent)
    : MeScrollPage(QStringLiteral("MePage"), QStringLiteral("我的"), parent)
{
    m_header = new TapRow([this] { tapHeader(); }, columnWidget());
    m_header->setObjectName(QStringLiteral("meHeader"));
    m_header->setMinimumHeight(80);
    // Installs an empty layout that rebuildHeader fills later. It casts the header's layout to
    // QHBoxLayout without a check, so the type here and there must agree.
    new QHBoxLayout(m_header);
    // Index 0 keeps the header above everything else in the column.
    column()->insertWidget(0, m_header);
    addGap(16);

    // Created empty and kept as a member, because rebuildHeader fills in the name. It moves under
    // the theme widget once that exists.
    m_themeName = valueLabel(QString(), nullptr);
    auto *theme = new QWidget;
    auto *themeRow = new QHBoxLayout(theme);
    themeRow->setContentsMargins(0, 0, 0, 0);
    themeRow->setSpacing(8);
    m_themeName->setParent(theme);
    themeRow->addWidget(m_themeName);
    themeRow->addWidget(new MePrimaryDot(theme));
    addRow(QStringLiteral("me_theme"), QStringLiteral("主题"), theme, false,
        [this] { openMeRoute(this, QStringLiteral("themepage")); });
    addGap(16);
    addRow(QStringLiteral("me_platform"), QStringLiteral("跨平台"),
        valueLabel(QStringLiteral("手机+平板+电脑+手表"), nullptr), true,
        [this] { openMeRoute(this, QStringLiteral("multiplatformpage")); });
    addGap(16);
    addRow(QStringLiteral("me_share"), QStringLiteral("推荐给朋友"), nullptr, true, [this] { share(); });
    addGap(16);
    addRow(QStringLiteral("settings"), QStringLiteral("全局设置"), nullptr, true,
        [this] { openMeRoute(this, QStringLiteral("globalsettingpage")); });
    addRow(QStringLiteral("me_notification"), QStringLiteral("通知提醒设置"), nullptr, true, [this] {
        // Asked at the tap, so signing in while the page is open takes effect without rebuilding
        // the row. The dialog is given the feature's name.
        if (LoginCheckUtil::isLogin()) {
            openMeRoute(this, QStringLiteral("notificationpage"));
        } else {
            LoginCheckDialog::checkLogin(this, QStringLiteral("通知提醒"));
        }
    });
    addGap(16);
    addRow(QStringLiteral("me_guide"), QStringLiteral("使用指南"), nullptr, true, [this] {
        const QString url = SiteConfig::pageOf(SiteConfig::current().helpSite, QString());
        // An empty address means the help site is not configured; the toast names the help site,
        // and nothing is opened.
        if (url.isEmpty()) {
            ToastUtil::showError(QStringLiteral("未配置帮助网站地址"));
            return;
        }
        PageUtil::openWebPage(url);
    });
    addRow(QStringLiteral("me_feedback"), QStringLiteral("反馈"), nullptr, true,
        [this] { openMeRoute(this, QStringLiteral("helppage")); });
    addGap(16);
    addRow(QStringLiteral("me_about"), QStringLiteral("关于"), nullptr, true,
        [this] { openMeRoute(this, QStringLiteral("aboutpage")); });

    auto &c = globalProviderContainer();
    // These connections come last because rebuildHeader needs the header, its layout and the theme
    // label. The theme record is watched as well as the toolkit's theme, since the name shown in
    // the theme row comes from that record.
    connect(&c.read(userInfoProvider), &NotifierBase::changed, this, &MePage::rebuildHeader);
    connect(&c.read(themeInfoProvider), &NotifierBase::changed, this, &MePage::rebuildHeader);
    ToolkitTheme::follow(this, [this] { rebuildHeader(); });
}

void MePage::rebuildHeader()
{
    const UserInfo user = globalProviderContainer().read(userInfoProvider).value();
    // The record's own id and token: the stored keys follow the record a moment later (a sign-in
    // replaces the record first), and the header is rebuilt only when the record changes.
    const bool signedIn = user.isLogin();
    const auto &themes = ThemeEntity::all();
    const int themeIndex = globalProviderContainer().read(themeInfoProvider).value().themeEntityInt;
    // The clamp keeps a stored index from reaching outside the themes: -5 picks entry 0 and 20
    // picks entry 13. It counts on at least 14 entries, so the 13 has to change along with the
    // list.
    m_themeName->setText(themes.at(static_cast<size_t>(std::clamp(themeIndex, 0, 13))).name);

    auto *h = static_cast<QHBoxLayout *>(m_header->layout());
    // The old pieces have to go before new ones are added, or each rebuild would append a second
    // set beside the first.
    clearMeHeaderLayout(h);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(12);
    const ColorScheme &s = ToolkitTheme::scheme();
    // The outlined box: a person on the container colour without a user, else the user's
    // picture, with a spinner while it loads and an error mark when it cannot be had.
    const bool guest = user.userId == -1;
    // The box and the title go by the id alone, while the subtitle and the chip go by signedIn. A
    // record with a user's id that does not count as signed in would thus show the name and
    // picture beside the prompt to sign in.
    auto *box = new QWidget(m_header);
    box->setObjectName(QStringLiteral("meAvatar"));
    box->setFixedSize(56, 56);
    // The selector must match the object name set above. It limits the border and background to
    // the box, so the picture or icon inside does not inherit them.
    box->setStyleSheet(
        QStringLiteral("#meAvatar { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(guest ? ToolkitTheme::color(s.surfaceContainerHighest).name() : QStringLiteral("transparent"),
                ToolkitTheme::color(s.outlineVariant).name()));
    if (guest) {
        auto *inner = new QHBoxLayout(box);
        inner->setContentsMargins(12, 12, 12, 12);
        inner->addWidget(new SvgPicture(
            QStringLiteral(":/icons/person.svg"), 32,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); },
            SvgPicture::Mode::tint, box));
    } else {
        // Two pixels smaller than the box and moved in by one, the 54-pixel picture leaves the
        // 1-pixel border visible. Its radius of 7 is the box's 8 less that border.
        auto *picture = new AvatarView(box->size() - QSize(2, 2), 7, box);
        picture->setObjectName(QStringLiteral("meAvatarPicture"));
        picture->move(1, 1);
        picture->showProgress();
        picture->setSource(ImageUtil::buildDisplayUrl(user.avatar));
    }
    h->addWidget(box);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *title = ToolkitTheme::label(
        headerTitle(user), &ThemeData::titleMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, m_header, 700);
    title->setObjectName(QStringLiteral("meHeaderTitle"));
    title->setWordWrap(false);
    lines->addWidget(title);
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    auto *subtitle = ToolkitTheme::label(
        headerSubtitle(user, signedIn), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); }, m_header);
    subtitle->setObjectName(QStringLiteral("meHeaderSubtitle"));
    subtitle->setWordWrap(false);
    second->addWidget(subtitle);
    // At most one chip is shown: the sign-in prompt, or else the note from the user record, which
    // needs both a text and a colour.
    if (!signedIn) {
        auto *chip = meChip(QStringLiteral("登录"), ToolkitTheme::color(s.primary),
            ToolkitTheme::color(s.onPrimary), true, m_header);
        chip->setObjectName(QStringLiteral("meLoginChip"));
        second->addWidget(chip);
    } else if (user.userId != -1 && !user.extraMsg.isEmpty() && !user.extraMsgColor.isEmpty()) {
        // The note's fill comes from the record, so its text colour is worked out from that fill
        // and the background instead of being taken from the scheme.
        const QColor fill = ColorUtil::fromColorText(user.extraMsgColor);
        const QColor ink = ColorUtil::getFgColor(fill, ToolkitTheme::color(s.background));
        auto *chip = meChip(user.extraMsg, fill, ink, false, m_header);
        chip->setObjectName(QStringLiteral("meExtraMsg"));
        second->addWidget(chip);
    }
    // Takes up the rest of the line, so the subtitle and chip stay together at the left.
    second->addStretch(1);
    lines->addLayout(second);
    // The stretch gives the text all the free width and pushes the arrow to the right edge.
    h->addLayout(lines, 1);
    h->addWidget(new SvgPicture(
        QStringLiteral(":/icons/right.svg"), 18,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.5); }, SvgPicture::Mode::tint,
        m_header));
}

void MePage::tapHeader()
{
    // Goes by LoginCheckUtil and not by the record the header was drawn from.
    if (LoginCheckUtil::isLogin()) {
        openMeRoute(this, QStringLiteral("userinfopage"));
        return;
    }
    LoginCheckDialog::checkLogin(this, QStringLiteral("个人信息"));
}

// Replaces whatever the clipboard held. The text is put together at the tap, so it carries the
// site configured at that moment.
void MePage::share()
{
    // The desktop has no share panel: the text goes to the clipboard for the user to paste.
    QApplication::clipboard()->setText(shareText());
    ToastUtil::showSuccess(QStringLiteral("分享文字已复制到剪切板"));
}

} // namespace tarnwick
