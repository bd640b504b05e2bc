#include "ui/lists/SidePageTitleBar.h"

#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/AppBarRightCloseWidget.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTransform>

namespace tarnwick {

SidePageTitleBar::SidePageTitleBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
{
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 0, 0);
    m_back->setObjectName(QStringLiteral("pageBack"));
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("返回"));
    m_back->setFixedSize(36, 36);
    ToolkitTheme::follow(m_back, [this] {
        // The icon set's arrow points right; the back arrow is it turned round. Its thin strokes
        // take the full text colour: at 70 % it read at about 2.5:1 on the pressed or focused
        // button in dark mode.
        const QPixmap arrow = IconUtil::pixmap(QStringLiteral("right"),
            ToolkitTheme::color(ToolkitTheme::scheme().onSurface), 20, m_back->devicePixelRatioF());
        m_back->setIcon(QIcon(arrow.transformed(QTransform().rotate(180))));
    });
    connect(m_back, &QToolButton::clicked, this, [this] { PageUtil::closePage(this); });
    row->addWidget(m_back);
    m_title = ToolkitTheme::label(
        title, &ThemeData::titleMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
        this, 700);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setWordWrap(false);
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_title, 1);
    m_close = new AppBarRightCloseWidget(this);
    row->addWidget(m_close);
    follow();
}

void SidePageTitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void SidePageTitleBar::setNavigationVisible(bool visible)
{
    m_navigation = visible;
    m_close->setVisible(visible);
    follow();
}

void SidePageTitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    follow();
}

void SidePageTitleBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void SidePageTitleBar::follow()
{
    const bool small = Responsive::isSmall(this);
    m_back->setVisible(small && m_navigation);
    if (!m_navigation) {
        layout()->setContentsMargins(8, 0, 8, 0);
        return;
    }
    // Keeps the title centred against the close control's room.
    layout()->setContentsMargins(small ? 8 : 56, 0, 0, 0);
}

} // namespace tarnwick
