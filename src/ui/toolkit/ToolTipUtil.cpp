/*
 * Text goes through unchanged unless Qt would take it for markup; only then is it escaped, so
 * ordinary tooltips gain no wrapping paragraph.
 */
#include "ui/toolkit/ToolTipUtil.h"

#include <QTextDocument>
#include <QWidget>

namespace tarnwick {

QString ToolTipUtil::plainText(const QString &text)
{
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void ToolTipUtil::setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(plainText(text));
}

} // namespace tarnwick
