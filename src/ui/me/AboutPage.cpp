/*
 * Builds the page from tappable rows: two agreements and the official site, which open as web
 * pages, and a version row that starts an update check. The web rows share openConfiguredSitePage,
 * which the help page uses as well. They read SiteConfig::current() inside their callbacks, so the
 * address is looked up at the tap and not when the page is built.
 */
#include "ui/me/AboutPage.h"

#include "core/me/SiteConfig.h"
#include "core/shell/PackageUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/CheckUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

namespace tarnwick {

void openConfiguredSitePage(const QUrl &site, const QString &path)
{
    // An empty result counts as no site configured. The path itself may be empty, as it is for the
    // official site's row.
    const QString url = SiteConfig::pageOf(site, path);
    if (url.isEmpty()) {
        ToastUtil::showError(QStringLiteral("未配置网站地址"));
        return;
    }
    PageUtil::openWebPage(url);
}

AboutPage::AboutPage(QWidget *parent)
    : MeScrollPage(QStringLiteral("AboutPage"), QStringLiteral("关于"), parent)
{
    addRow(QString(), QStringLiteral("用户协议"), nullptr, true, [] {
        openConfiguredSitePage(SiteConfig::current().helpSite, QStringLiteral("/protocal/agreement"));
    });
    addRow(QString(), QStringLiteral("隐私政策"), nullptr, true,
        [] { openConfiguredSitePage(SiteConfig::current().helpSite, QStringLiteral("/protocal/privacy")); });
    addGap(16);
    addRow(QString(), QStringLiteral("应用官网"), nullptr, true,
        [] { openConfiguredSitePage(SiteConfig::current().downloadSite, QString()); });

    auto *version = new QWidget;
    auto *h = new QHBoxLayout(version);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // Without a PackageUtil instance the row shows an empty version.
    const QString installed = PackageUtil::instance() ? PackageUtil::instance()->version() : QString();
    auto *versionText = valueLabel(installed, version);
    versionText->setObjectName(QStringLiteral("aboutVersion"));
    h->addWidget(versionText);
    auto *check = new QLabel(QStringLiteral("检查更新"), version);
    check->setTextFormat(Qt::PlainText);
    check->setObjectName(QStringLiteral("aboutCheckUpdate"));
    // The colours are written into the style sheet as text, so a theme change has to build the
    // string again.
    ToolkitTheme::follow(check, [check] {
        const ColorScheme &s = ToolkitTheme::scheme();
        check->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 2px 8px; }")
                .arg(ToolkitTheme::color(s.primary).name(), ToolkitTheme::color(s.onPrimary).name()));
        check->setFont(ToolkitTheme::font(ToolkitTheme::data().bodySmall, 500));
    });
    h->addWidget(check);
    addGap(16);
    // The chip has no handler of its own; the row's callback runs the check. The QPointer turns
    // null if the page is destroyed before the check ends.
    addRow(QString(), QStringLiteral("软件版本"), version, false,
        [this] { CheckUtil::checkUpdate(QPointer<QWidget>(this), true); });
}

} // namespace tarnwick
