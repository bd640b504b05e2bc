/*
 * Sets the process-wide names and version that Qt uses for paths and window titles.
 */
#include "core/shell/AppIdentity.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace tarnwick {

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("tarnwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    // Only a GUI application has a display name; a plain QCoreApplication skips this.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));
    }
}

} // namespace tarnwick
