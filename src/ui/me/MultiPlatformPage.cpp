/*
 * Fills the scrolling column once, at construction, with three headed groups of platform rows.
 * Rows with a store hint or a placeholder get an empty callback and no arrow, while the Windows
 * and Linux rows show the configured site and share one callback that opens the download page.
 */
#include "ui/me/MultiPlatformPage.h"

#include "core/me/SiteConfig.h"
#include "ui/me/AboutPage.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/ToolTipUtil.h"

#include <QLabel>

namespace tarnwick {

namespace {

// The colour is passed as a function, not a value, so it is worked out from the theme at the time
// it is called. `dimmed` is captured by copy because that function outlives this call.
QLabel *platformHint(const QString &text, bool dimmed)
{
    auto *hint = ToolkitTheme::label(text, &ThemeData::bodyMedium, [dimmed] {
        const ColorScheme &s = ToolkitTheme::scheme();
        return dimmed ? ToolkitTheme::color(s.onSurface, 0.4)
                      : ToolkitTheme::color(ToolkitTheme::data().paint.accentText);
    });
    hint->setWordWrap(false);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return hint;
}

QLabel *siteHint()
{
    const QUrl site = SiteConfig::current().webSite;
    // Created empty first, since the text can only be shortened once the label's own font metrics
    // are there to measure it.
    auto *hint = platformHint(QString(), false);
    const QString text = site.isEmpty() ? QStringLiteral("未配置") : site.toString();
    // A long address is cut with an ellipsis rather than widening the page.
    hint->setMaximumWidth(260);
    // The limit of 250 stays 10 below the label's maximum width of 260, and the tooltip keeps the
    // full text.
    hint->setText(hint->fontMetrics().elidedText(text, Qt::ElideRight, 250));
    ToolTipUtil::setPlainToolTip(hint, text);
    return hint;
}

} // namespace

MultiPlatformPage::MultiPlatformPage(QWidget *parent)
    : MeScrollPage(QStringLiteral("MultiPlatformPage"), QStringLiteral("跨平台"), parent)
{
    // The configuration is read when a row is tapped, not when the page is built.
    const auto openDownload = [] { openConfiguredSitePage(SiteConfig::current().downloadSite, QString()); };
    addSection(QStringLiteral("移动端"));
    addRow(QString(), QStringLiteral("HarmonyOS 5 NEXT"),
        platformHint(QStringLiteral("AppGallery搜索“Tarnwick”"), false), false, {});
    addRow(QString(), QStringLiteral("iOS（iPhone+iPad）"),
        platformHint(QStringLiteral("app store搜索“Tarnwick”"), false), false, {});
    addRow(QString(), QStringLiteral("Android（手机+平板）"),
        platformHint(QStringLiteral("应用市场搜索“Tarnwick”"), false), false, {});
    addSection(QStringLiteral("电脑端"));
    addRow(QString(), QStringLiteral("Windows"), siteHint(), true, openDownload);
    addRow(QString(), QStringLiteral("macOS"), platformHint(QStringLiteral("app store搜索“Tarnwick”"), false),
        false, {});
    addRow(QString(), QStringLiteral("Linux"), siteHint(), true, openDownload);
    addSection(QStringLiteral("手表端"));
    for (const QString &watch :
        { QStringLiteral("鸿蒙手表"), QStringLiteral("Apple Watch"), QStringLiteral("Android Wear") }) {
        addRow(QString(), watch, platformHint(QStringLiteral("敬请期待"), true), false, {});
    }
}

} // namespace tarnwick
