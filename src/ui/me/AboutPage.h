#pragma once

#include "ui/me/MeScrollPage.h"

namespace tarnwick {

// "关于": the agreements, the application's site, the installed version and a manual update
// check.
class AboutPage : public MeScrollPage
{
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);
};

// Opens `path` of a configured site in the browser after the user's click, or says that the
// site is not configured.
void openConfiguredSitePage(const QUrl &site, const QString &path);

} // namespace tarnwick
