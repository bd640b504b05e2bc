#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace tarnwick {

// An icon button of a page's top bar, its icon in the on-surface colour of the current theme.
QToolButton *listBarButton(const QString &icon, const QString &tip, QWidget *parent);
// Changes the icon of such a button.
void setListBarButtonIcon(QToolButton *button, const QString &icon);

} // namespace tarnwick
