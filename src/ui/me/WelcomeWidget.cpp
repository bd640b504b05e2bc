/*
 * Builds the introductory pages from a title, a text and a picture, and supplies two helpers that
 * work on a page from outside: the common heading and the double-click filter. The forward button
 * runs the action given to the constructor; for the pages made by page(), that action marks the
 * page's number done in the welcome state.
 */
#include "ui/me/WelcomeWidget.h"

#include "core/base/ProviderContainer.h"
#include "core/me/WelcomeState.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/SvgPicture.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QApplication>
#include <QEvent>
#include <QPushButton>

namespace tarnwick {

// Appends to the end of the column, so it has to be called before the page adds anything else.
// Colours go in as functions, not values, so that they can be worked out again from the current
// scheme.
void addWelcomeHeading(QWidget *page, QVBoxLayout *column, const QString &title, const QString &text)
{
    auto *heading = ToolkitTheme::label(
        title, &ThemeData::headlineMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, page, 700);
    heading->setObjectName(QStringLiteral("welcomeTitle"));
    column->addWidget(heading);
    column->addSpacing(16);
    auto *body = ToolkitTheme::label(
        text, &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.4); }, page);
    body->setObjectName(QStringLiteral("welcomeText"));
    column->addWidget(body);
}

WelcomeWidget::WelcomeWidget(const QString &title, const QString &text, const QString &picture,
    std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // The plain top bar above the frame, then 32 at the sides.
    column->setContentsMargins(32, 56, 32, 0);
    column->setSpacing(0);
    addWelcomeHeading(this, column, title, text);
    column->addSpacing(16);
    auto *art = new SvgPicture(
        picture, 240, [] { return ToolkitTheme::color(ToolkitTheme::scheme().primary); },
        SvgPicture::Mode::tint, this);
    art->setObjectName(QStringLiteral("welcomePicture"));
    auto *artRow = new QHBoxLayout;
    artRow->setContentsMargins(32, 0, 32, 0);
    artRow->addStretch(1);
    artRow->addWidget(art, 0, Qt::AlignCenter);
    artRow->addStretch(1);
    // This row alone has a stretch factor, so it takes the spare height and pushes the button to
    // the bottom.
    column->addLayout(artRow, 1);
    column->addSpacing(24);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("welcomeNext"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAccessibleName(QStringLiteral("下一步"));
    ToolkitTheme::follow(m_button, [b = m_button] {
        const ColorScheme &s = ToolkitTheme::scheme();
        // The icon is made anew along with the style sheet, because its colour is drawn into it
        // and a style sheet would not change it.
        b->setIcon(IconUtil::icon(QStringLiteral("arrow_forward"), ToolkitTheme::color(s.onPrimary), 24));
        b->setIconSize(QSize(24, 24));
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: %1; border: none; border-radius: 12px; padding: 16px 64px; }"
            "QPushButton:hover { background: %2; }")
                             .arg(ToolkitTheme::color(s.primary).name(),
                                 ToolkitTheme::color(s.primary, 0.85).name(QColor::HexArgb)));
    });
    // The action is called unchecked, so it must not be empty.
    connect(m_button, &QPushButton::clicked, this, [action] { action(); });
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addSpacing(24);
}

WelcomeWidget *WelcomeWidget::page(int n, QWidget *parent)
{
    struct Texts
    {
        QString title;
        QString text;
    };
    const Texts texts[]
        = { { QStringLiteral("待办、备忘"),
                QStringLiteral("待办事项、备忘文本、联网同步、数据安全、用工具记忆，大脑专注创造性思考。") },
              { QStringLiteral("习惯养成"),
                  QStringLiteral("打卡、番茄工作法、一万小时理论、21天养成一个习惯，终生受益。") },
              { QStringLiteral("人生计划"),
                  QStringLiteral("人生规划、目标管理、时间管理、\n用工具规划，大脑专注创造性思考。") } };
    // Clamping keeps the array lookup in range: 0 gives page 1 and 9 gives page 3. For n = 2 the
    // index is 1, which leads to ic_welcome_2.svg, setPageDone(2) and the name WelcomePage2.
    const int index = std::clamp(n, 1, 3) - 1;
    auto *w = new WelcomeWidget(
        texts[index].title, texts[index].text, QStringLiteral(":/images/ic_welcome_%1.svg").arg(index + 1),
        [index] { globalProviderContainer().read(welcomeStateProvider).setPageDone(index + 1); }, parent);
    w->setObjectName(QStringLiteral("WelcomePage%1").arg(index + 1));
    return w;
}

namespace {
// Swallows the double-click event (the second press of a double click) aimed at its page.
class SingleClickFilter : public QObject
{
public:
    explicit SingleClickFilter(QWidget *page)
        : QObject(page)
        , m_page(page)
    {
        // Mouse events go to the child under the pointer, so a filter on the page alone would miss
        // those for its buttons; the application sees them all.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto *target = qobject_cast<QWidget *>(watched);
            // isAncestorOf does not count the page itself, hence the separate comparison.
            if (target && (target == m_page || m_page->isAncestorOf(target))) {
                // The button never gets this press, so the release that follows does not click it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_page;
};
} // namespace

void acceptSingleClicksOnly(QWidget *page)
{
    // The page owns the filter as its parent, and Qt drops the filter from the application when it
    // is destroyed. Each page needs its own call, since a filter guards just the page it was
    // given.
    new SingleClickFilter(page);
}

} // namespace tarnwick
