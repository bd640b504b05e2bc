/*
 * Puts a mail card at the top of the help page and a row for the common questions below it. A tap
 * on the card starts a feedback mail through FeedBackUtil, and the row opens a page of the help
 * site through the about page's openConfiguredSitePage. The texts and icons on the card share one
 * colour function, so they all follow the scheme's onPrimary.
 */
#include "ui/me/HelpPage.h"

#include "core/me/SiteConfig.h"
#include "ui/me/AboutPage.h"
#include "ui/toolkit/FeedBackUtil.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/SvgPicture.h"
#include "ui/toolkit/TapRow.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

HelpPage::HelpPage(QWidget *parent)
    : MeScrollPage(QStringLiteral("HelpPage"), QStringLiteral("帮助与反馈"), parent)
{
    const auto onPrimary = [] { return ToolkitTheme::color(ToolkitTheme::scheme().onPrimary); };
    // The whole card is one tap target: its mail line and the note under it alike.
    auto *tap = new TapRow([] { FeedBackUtil::openEmail(QStringLiteral("反馈")); }, columnWidget());
    tap->setObjectName(QStringLiteral("helpMailRow"));
    auto *tapLayout = new QVBoxLayout(tap);
    tapLayout->setContentsMargins(0, 0, 0, 0);
    auto *card = new SurfaceFrame(
        HarmonyRectangleBorder(12), [] { return ToolkitTheme::color(ToolkitTheme::scheme().primary); }, tap);
    card->setObjectName(QStringLiteral("helpMailCard"));
    // The card covers the whole TapRow. This attribute takes the card and everything in it out of
    // mouse handling, so a click anywhere on it reaches the row underneath.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    tapLayout->addWidget(card);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    auto *h = new QHBoxLayout;
    h->setSpacing(8);
    h->addWidget(
        new SvgPicture(QStringLiteral(":/icons/mail.svg"), 20, onPrimary, SvgPicture::Mode::tint, card));
    // With no address the card says 未配置 but can still be tapped.
    const QString address = FeedBackUtil::supportAddress();
    auto *mailText = ToolkitTheme::label(
        QStringLiteral("发送邮件到 ") + (address.isEmpty() ? QStringLiteral("（未配置）") : address),
        &ThemeData::bodyLarge, onPrimary, card, 700);
    h->addWidget(mailText, 1);
    h->addWidget(
        new SvgPicture(QStringLiteral(":/icons/send.svg"), 20, onPrimary, SvgPicture::Mode::tint, card));
    v->addLayout(h);
    auto *note = ToolkitTheme::label(
        QStringLiteral(
            "常见问题我们已在下方列出，为了节省您宝贵的时间，请您先查看下方是否有您遇到的问题，若没有，请给我"
            "们邮件反馈，"
            "我们会认真查看每一封邮件，但由于邮件较多，不能保证每一封都及时回复，请谅解，感谢您的理解。"),
        &ThemeData::bodyMedium, onPrimary, card);
    v->addWidget(note);
    // count() - 1 is the index of the column's last item, so the card goes in just before it and
    // that item stays last.
    column()->insertWidget(column()->count() - 1, tap);
    addGap(16);
    addRow(QStringLiteral("question"), QStringLiteral("常见问题 Q&A"), nullptr, true,
        [] { openConfiguredSitePage(SiteConfig::current().helpSite, QStringLiteral("/problem")); });
}

} // namespace tarnwick
