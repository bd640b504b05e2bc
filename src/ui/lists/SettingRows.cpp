/*
 * Builds the parts of a settings page with three static functions that keep no state. setUpPage()
 * comes first, since addSection() and addRow() append to the layout of the column it returns, in
 * the order they are called. addRow() hands back the switch or the value label, which start off
 * and empty, so that the caller can fill in the current setting.
 */
#include "ui/lists/SettingRows.h"

#include "ui/lists/SidePageTitleBar.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/TapRow.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace tarnwick {

QWidget *SettingRows::setUpPage(QWidget *page, const QString &title)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SidePageTitleBar(title, page));
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column is resized with the scroll area, so its rows span the width of the page.
    scroll->setWidgetResizable(true);
    auto *column = new QWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 8, 16, 24);
    layout->setSpacing(0);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    return column;
}

void SettingRows::addSection(QWidget *column, const QString &title)
{
    auto *label = ToolkitTheme::label(
        title, &ThemeData::titleSmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, column, 700);
    label->setContentsMargins(0, 16, 0, 4);
    column->layout()->addWidget(label);
}

SettingRows::Row SettingRows::addRow(
    QWidget *column, const QString &label, bool withSwitch, std::function<void()> onTap)
{
    auto *row = new TapRow(onTap, column);
    row->setObjectName(QStringLiteral("settingRow"));
    row->setAccessibleName(label);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *text = ToolkitTheme::label(
        label, &ThemeData::bodyLarge, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
        row);
    h->addWidget(text, 1);
    // One of the two pointers is set, depending on withSwitch; the other stays null.
    Row r;
    if (withSwitch) {
        // The new position of the switch is not passed on, so onTap has to work out the change
        // from the setting itself. It must hold a function, because calling an empty std::function
        // throws.
        r.toggle = new MySwitch(
            false, [onTap](bool) { onTap(); }, row);
        r.toggle->setAccessibleName(label);
        h->addWidget(r.toggle);
    } else {
        r.value = ToolkitTheme::label(
            QString(), &ThemeData::bodyMedium,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); }, row);
        r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(r.value);
    }
    column->layout()->addWidget(row);
    return r;
}

} // namespace tarnwick
