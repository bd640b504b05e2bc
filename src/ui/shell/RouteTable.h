#pragma once

#include "ui/shell/Navigator.h"

#include <QDateTime>
#include <QStringList>

namespace tarnwick {

// The query parameters of the pages that take some, parsed with their defaults.
struct SharedCategoryManageArgs
{
    QString rootCategoryId;
    QString rootTitle;
    qint64 ownerId = -1;
    qint64 currentUserId = -1;
    static SharedCategoryManageArgs parse(const QMap<QString, QString> &query);
};

struct ImagePreviewArgs
{
    int initIndex = 0;
    QStringList imageUrls;
    static ImagePreviewArgs parse(const QMap<QString, QString> &query);
};

struct QuadrantArgs
{
    int quadrantIndex = 1;
    QString title = QStringLiteral("象限页面");
    QString content;
    static QuadrantArgs parse(const QMap<QString, QString> &query);
};

// A date-time parameter ("weekStart", "targetDate"): ISO-8601 as local time, now when absent.
QDateTime parseDateParameter(const QMap<QString, QString> &query, const QString &key);

// The route table: every page by name and path. Pages of areas not built yet are placeholder
// pages under their real names and paths; an area replaces its line's builder with its page.
class RouteTable
{
public:
    static std::vector<RouteDef> routes();
    // The route name of a page class: its name in lower case.
    static QString nameOf(const QString &className) { return className.toLower(); }
};

} // namespace tarnwick
