/*
 * Builds the icon buttons of a top bar and recolours them with the theme; the icon's name is kept
 * on the button itself, so no subclass is needed.
 */
#include "ui/lists/ListBarButton.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QToolButton>
#include <QVariant>

namespace tarnwick {

namespace {
const char *const kIconProperty = "listBarIcon";

void applyIcon(QToolButton *b)
{
    b->setIcon(IconUtil::icon(
        b->property(kIconProperty).toString(), ToolkitTheme::color(ToolkitTheme::scheme().onSurface), 22));
}
} // namespace

QToolButton *listBarButton(const QString &icon, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIconSize(QSize(22, 22));
    // Set before the theme callback is registered: applyIcon reads the name from here on each run,
    // so an icon changed later survives a recolour.
    b->setProperty(kIconProperty, icon);
    ToolkitTheme::follow(b, [b] { applyIcon(b); });
    return b;
}

void setListBarButtonIcon(QToolButton *button, const QString &icon)
{
    button->setProperty(kIconProperty, icon);
    applyIcon(button);
}

} // namespace tarnwick
