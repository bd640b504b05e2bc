/*
 * Builds a column of two toolkit labels, the greeting above a smaller line, and does no more after
 * construction. Each label gets its colour as a function over the theme's scheme, not as a fixed
 * value.
 */
#include "ui/account/WelcomeTextWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

WelcomeTextWidget::WelcomeTextWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeTextWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 8, 32, 8);
    auto *hello = ToolkitTheme::label(
        QStringLiteral("Welcome!"), &ThemeData::headlineLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, this, 800);
    auto *line = ToolkitTheme::label(
        QStringLiteral("欢迎您注册并使用Tarnwick"), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); }, this, 700);
    // Only this label is named, so a lookup by object name finds the line and not the greeting.
    line->setObjectName(QStringLiteral("welcomeLine"));
    column->addWidget(hello);
    column->addWidget(line);
}

} // namespace tarnwick
