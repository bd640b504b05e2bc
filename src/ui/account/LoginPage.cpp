#include "ui/account/LoginPage.h"

#include "ui/account/RightLoginPage.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/WindowMoveArea.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace tarnwick {

namespace {
// The promotional side: a card in the theme's colours with the application's name and line.
class LeftLoginPicture : public QWidget
{
public:
    explicit LeftLoginPicture(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("LeftLoginPage"));
        ToolkitTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &s = ToolkitTheme::scheme();
        p.fillRect(rect(), ToolkitTheme::color(s.surfaceContainerLow));
        const QRectF card = QRectF(rect()).adjusted(32, 32, -32, -32);
        QLinearGradient fill(card.topLeft(), card.bottomRight());
        fill.setColorAt(0, ToolkitTheme::color(s.primaryContainer));
        fill.setColorAt(1, ToolkitTheme::color(s.tertiaryContainer));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(card, 24, 24);
        p.setPen(ToolkitTheme::color(s.onPrimaryContainer));
        p.setFont(ToolkitTheme::font(ToolkitTheme::data().displaySmall, 700));
        const QRectF text = card.adjusted(40, 40, -40, -40);
        p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, QStringLiteral("Tarnwick\n"));
        p.setFont(ToolkitTheme::font(ToolkitTheme::data().titleMedium));
        p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
            QStringLiteral("待办、小记与日程，一处记下"));
    }
};

QWidget *welcomeText(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("WelcomeTextWidget"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 8, 32, 8);
    auto *hello = ToolkitTheme::label(
        QStringLiteral("Welcome!"), &ThemeData::headlineLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, box, 800);
    auto *line = ToolkitTheme::label(
        QStringLiteral("欢迎您注册并使用Tarnwick"), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); }, box, 700);
    line->setObjectName(QStringLiteral("welcomeLine"));
    column->addWidget(hello);
    column->addWidget(line);
    return box;
}
} // namespace

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_left = new LeftLoginPicture(this);
    auto *right = new QWidget(this);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 16);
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
    m_welcome = welcomeText(right);
    m_right = new RightLoginPage(right);
    column->addWidget(m_titleBar);
    column->addWidget(m_welcome);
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
    const QSizeF window = Responsive::windowSize(this);
    // A tiny window (both lower and narrower than 500) drops the title bar and the welcome text.
    const bool tiny = window.width() < 500 && window.height() < 500;
    m_titleBar->setVisible(!tiny);
    m_welcome->setVisible(!tiny);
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
