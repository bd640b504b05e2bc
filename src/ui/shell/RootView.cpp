#include "ui/shell/RootView.h"

#include "core/focus/WhiteNoise.h"
#include "core/shell/LaunchIntentService.h"
#include "core/shell/PackageUtil.h"
#include "core/shell/Translations.h"
#include "ui/focus/WhiteNoiseLoopPlayer.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/LaunchIntentHandler.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"
#include "ui/shell/ThemeController.h"
#include "ui/sync/SyncConflictDialog.h"
#include "ui/sync/SyncUploadDialogs.h"
#include "ui/toolkit/ToolkitSetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarnwick {

void RootView::build(MainWindow *window, WindowManager *manager)
{
    IconUtil::initAssets();
    ThemeController::instance().attach();

    // The toolkit's own texts (standard buttons, text menus) follow the system's language as
    // far as the supported locales go; the application's texts are always Chinese.
    const QLocale resolved = AppLocaleUtils::resolve(QLocale::system(), AppLocaleUtils::supportedLocales());
    QLocale::setDefault(resolved);
    if (resolved.language() == QLocale::Chinese) {
        auto *qt = new QTranslator(qApp);
        if (qt->load(resolved, QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
        } else {
            delete qt;
        }
    }
    QGuiApplication::setApplicationDisplayName(t().appName);

    auto *navigator = new Navigator(RouteTable::routes(), window);
    PackageUtil::setGlobalContext(navigator);
    window->setContent(navigator, manager);
    ToolkitSetup::install();
    // The focus timer's white noise plays through the media player from here on.
    AudioManager::setPlayerFactory([] { return std::make_unique<WhiteNoiseLoopPlayer>(); });
    SyncUploadDialogs::install();
    SyncConflictDialog::install();
    navigator->go(QStringLiteral("/"));

    LaunchIntentService::instance().registerHandler(&LaunchIntentHandler::handle);
}

} // namespace tarnwick
