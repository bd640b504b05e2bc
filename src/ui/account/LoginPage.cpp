#include "ui/account/LoginPage.h"

#include "ui/account/LoginPromotionPicture.h"
#include "ui/account/RightLoginPage.h"
#include "ui/account/WelcomeTextWidget.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/WindowMoveArea.h"

#include <QBoxLayout>

namespace tarnwick {

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_left = new LoginPromotionPicture(LoginPromotionPicture::Shape::side, this);
    auto *right = new QWidget(this);
    auto *column = new QVBoxLayout(right);
    // Under the panel: a gap, then the window's bottom inset and a little more (applyWidth).
    column->setContentsMargins(0, 0, 0, bottomGap(false));
    m_column = column;
    m_titleBar = new QWidget(right);
    auto *bar = new QHBoxLayout(m_titleBar);
    // The window's caption buttons sit over the right end of the bar.
    bar->setContentsMargins(16, 8, RealWindowButtons::kSize.width() + 8, 0);
    auto *skip = new TextButton(
        QStringLiteral("暂不登录"), [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.7); },
        &ThemeData::bodyMedium, m_titleBar);
    skip->setObjectName(QStringLiteral("skipLogin"));
    skip->setCursor(Qt::PointingHandCursor);
    connect(skip, &QAbstractButton::clicked, this, &LoginPage::leave);
    markAsLeaveControl(skip);
    bar->addStretch(1);
    bar->addWidget(skip);
    m_welcome = new WelcomeTextWidget(right);
    // A tiny window has the greeting in the panel's free space instead, and this gap above it.
    m_tinyGap = new QWidget(right);
    m_tinyGap->setFixedHeight(28);
    m_tinyGap->hide();
    m_right = new RightLoginPage(right);
    column->addWidget(m_titleBar);
    column->addWidget(m_welcome);
    column->addWidget(m_tinyGap);
    column->addWidget(m_right, 1);
    row->addWidget(m_left, 8);
    row->addWidget(right, 7);
    // The window has no system title bar: the picture side and the bar's empty part move it.
    moveWindowFromBar(m_left);
    moveWindowFromBar(m_titleBar);
    ToolkitTheme::follow(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ToolkitTheme::color(ToolkitTheme::scheme().surface));
        setPalette(palette);
    });
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyWidth();
}

void LoginPage::applyWidth()
{
    m_left->setVisible(Responsive::isLarge(this));
    // A tiny window (both lower and narrower than 500) drops the title bar, and its greeting moves
    // into the panel's free space (the panel sees to that).
    const bool tiny = Responsive::isOutsideScreen(this);
    m_titleBar->setVisible(!tiny);
    m_welcome->setVisible(!tiny);
    m_tinyGap->setVisible(tiny);
    m_column->setContentsMargins(0, 0, 0, bottomGap(tiny));
}

int LoginPage::bottomGap(bool tiny)
{
    return (tiny ? 8 : 32) + int(ScreenUtil::getTrueBottomBarHeight()) + 16;
}

void LoginPage::leave()
{
    if (!PageUtil::closePage(this)) {
        if (Navigator *navigator = Navigator::root()) {
            navigator->go(QStringLiteral("/"));
        }
    }
}

} // namespace tarnwick
