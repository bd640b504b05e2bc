/*
 * Builds the common frame of the choice pages and turns button presses into the onSkip and
 * onConfirm hooks of the derived page. Both buttons go through one shared m_done latch, so a page
 * ends once, by whichever comes first. The hooks run from skip and confirm, not from the
 * constructor, where the derived part would not exist yet.
 */
#include "ui/me/WelcomeChoicePage.h"

#include "ui/me/WelcomeCardGrid.h"
#include "ui/me/WelcomeWidget.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace tarnwick {

WelcomeChoicePage::WelcomeChoicePage(
    const QString &title, const QString &text, WelcomeCardGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 0);
    column->setSpacing(0);
    addWelcomeHeading(this, column, title, text);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid arrives without a parent from the derived page's initialiser; setWidget makes the
    // scroll area its owner.
    scroll->setWidget(grid);
    column->addWidget(scroll, 1);
    column->addSpacing(20);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    m_skip = new QPushButton(QStringLiteral("跳过"), this);
    m_skip->setObjectName(QStringLiteral("welcomeSkip"));
    m_confirm = new QPushButton(QStringLiteral("确认添加"), this);
    m_confirm->setObjectName(QStringLiteral("welcomeConfirm"));
    for (QPushButton *b : { m_skip, m_confirm }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b, 1);
    }
    // The colours are read inside the callback, so each run builds the style sheets from the
    // scheme current at that moment.
    ToolkitTheme::follow(this, [this] {
        const ColorScheme &s = ToolkitTheme::scheme();
        m_skip->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; }")
                .arg(ToolkitTheme::color(s.surfaceContainerLow).name(),
                    ToolkitTheme::color(s.onSurface).name(), ToolkitTheme::color(s.outlineVariant).name()));
        m_confirm->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; }")
                .arg(ToolkitTheme::color(s.primary).name(), ToolkitTheme::color(s.onPrimary).name()));
    });
    connect(m_skip, &QPushButton::clicked, this, &WelcomeChoicePage::skip);
    connect(m_confirm, &QPushButton::clicked, this, &WelcomeChoicePage::confirm);
    column->addLayout(buttons);
    column->addSpacing(24);
}

void WelcomeChoicePage::skip()
{
    if (m_done) {
        return;
    }
    // Set before the hook runs, so that a press arriving while the hook is still working is
    // already refused.
    m_done = true;
    onSkip();
}

void WelcomeChoicePage::confirm()
{
    if (m_done) {
        return;
    }
    // The same latch as in skip: confirming after a skip creates nothing.
    m_done = true;
    onConfirm();
}

} // namespace tarnwick
