/*
 * Builds a title bar over a vertically scrolling column and gives subclasses the helpers that fill
 * it. The constructor ends the column with a stretch, and the helpers that add sections, gaps and
 * rows insert just before it, so items stand in call order, packed at the top. Each row carries
 * its label as its accessible name, which is the key tapRowLabelled searches by.
 */
#include "ui/me/MeScrollPage.h"

#include "ui/lists/SidePageTitleBar.h"
#include "ui/toolkit/SvgPicture.h"
#include "ui/toolkit/TapRow.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace tarnwick {

MeScrollPage::MeScrollPage(const QString &className, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(className);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = new SidePageTitleBar(title, this);
    outer->addWidget(m_titleBar);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width and at least its height; without this the closing
    // stretch would have no spare height to absorb.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_columnWidget = new QWidget(scroll);
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setContentsMargins(16, 8, 16, 24);
    m_column->setSpacing(0);
    // This stretch must stay the last item, because count() - 1 is used as its index. With three
    // rows above it count() is 4, so the next row goes in at index 3 and the stretch moves to 4.
    m_column->addStretch(1);
    scroll->setWidget(m_columnWidget);
    outer->addWidget(scroll, 1);
}

void MeScrollPage::setEmbeddedInWorkspace(bool embedded)
{
    m_titleBar->setNavigationVisible(!embedded);
}

QLabel *MeScrollPage::addSection(const QString &title)
{
    auto *label = ToolkitTheme::label(
        title, &ThemeData::titleSmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, m_columnWidget, 700);
    label->setContentsMargins(0, 16, 0, 4);
    m_column->insertWidget(m_column->count() - 1, label);
    return label;
}

void MeScrollPage::addGap(int height)
{
    m_column->insertSpacing(m_column->count() - 1, height);
}

TapRow *MeScrollPage::addRow(const QString &iconName, const QString &label, QWidget *trailing, bool chevron,
    std::function<void()> onTap)
{
    // Tested before the std::move below, after which onTap's content is unspecified. An empty
    // function yields a row with the plain arrow cursor.
    const bool tappable = static_cast<bool>(onTap);
    auto *row = new TapRow(std::move(onTap), m_columnWidget);
    row->setObjectName(QStringLiteral("meRow"));
    if (!tappable) {
        row->setCursor(Qt::ArrowCursor);
    }
    row->setAccessibleName(label);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    if (!iconName.isEmpty()) {
        h->addWidget(new SvgPicture(
            QStringLiteral(":/icons/") + iconName + QStringLiteral(".svg"), 22,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.8); }, SvgPicture::Mode::tint,
            row));
    }
    auto *text = ToolkitTheme::label(
        label, &ThemeData::bodyLarge, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
        row);
    text->setWordWrap(false);
    // The label takes all the spare width, which pushes the trailing widget and the arrow to the
    // right edge.
    h->addWidget(text, 1);
    if (trailing) {
        // The row becomes the owner, so a caller may create the trailing widget without a parent.
        trailing->setParent(row);
        h->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    if (chevron) {
        h->addWidget(new SvgPicture(
            QStringLiteral(":/icons/right.svg"), 18,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.5); }, SvgPicture::Mode::tint,
            row));
    }
    m_column->insertWidget(m_column->count() - 1, row);
    return row;
}

QLabel *MeScrollPage::valueLabel(const QString &text, QWidget *parent)
{
    auto *value = ToolkitTheme::label(
        text, &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.6); }, parent);
    value->setWordWrap(false);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
}

bool MeScrollPage::tapRowLabelled(const QString &label)
{
    // The search is recursive and the match exact; when two rows share a label, only the first one
    // found is tapped.
    for (TapRow *row : findChildren<TapRow *>()) {
        if (row->accessibleName() == label) {
            row->tap();
            return true;
        }
    }
    return false;
}

} // namespace tarnwick
