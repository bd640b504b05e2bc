#pragma once

#include <QMap>
#include <QString>

class QWidget;

namespace tarnwick {

// Opens a page by route name: pushed on small windows, in a dialog on wider ones.
class PageUtil
{
public:
    static void openPage(
        QWidget *context, const QString &routeName, const QMap<QString, QString> &params = {});
};

} // namespace tarnwick
