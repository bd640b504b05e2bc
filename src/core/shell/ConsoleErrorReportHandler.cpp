/*
 * Joins the error, both parameter sets as compact JSON and the stack trace into one log call, so
 * they stay together; the second argument is ignored.
 */
#include "core/shell/ConsoleErrorReportHandler.h"

#include "core/base/LogUtil.h"

#include <QJsonDocument>

namespace tarnwick {

void ConsoleErrorReportHandler::handle(const ErrorReport &report, bool)
{
    LogUtil::e(QStringLiteral("未捕获的错误: ") + report.error
        + QStringLiteral("\n设备参数: ")
        + QString::fromUtf8(QJsonDocument(report.deviceParameters).toJson(QJsonDocument::Compact))
        + QStringLiteral("\n应用参数: ")
        + QString::fromUtf8(QJsonDocument(report.applicationParameters).toJson(QJsonDocument::Compact))
        + QStringLiteral("\n调用栈:\n") + report.stackTrace);
}

} // namespace tarnwick
