/*
 * Paints each colour theme as a small card and lays the cards out in a scrolling grid. A tap runs
 * the card's callback into choose, which sets the theme index and then marks page 4 done through
 * the shared provider container. A theme is known here only by its position in ThemeEntity::all(),
 * so a card's index is also the index that gets applied.
 */
#include "ui/me/WelcomePage4.h"

#include "core/base/ProviderContainer.h"
#include "core/me/WelcomeGridRule.h"
#include "core/me/WelcomeState.h"
#include "core/shell/ThemeInfo.h"
#include "ui/me/WelcomeCardGrid.h"
#include "ui/me/WelcomeWidget.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace tarnwick {

namespace {

// A small picture of a screen in the theme's seed colour, with the theme's name under it.
class WelcomeThemePreviewCard : public QWidget
{
public:
    // The index has to be a valid position in ThemeEntity::all(), as the constructor already looks
    // up the name there.
    WelcomeThemePreviewCard(int index, std::function<void(int)> onTap, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_index(index)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("welcomeThemeCard%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(ThemeEntity::all().at(static_cast<size_t>(index)).name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeEntity &theme = ThemeEntity::all().at(static_cast<size_t>(m_index));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont nameFont = ToolkitTheme::font(ToolkitTheme::data().bodyMedium);
        const int nameHeight = QFontMetrics(nameFont).height();
        // The name's line and a gap of 8 are taken off first, so a larger font shrinks the picture
        // and not the text.
        const QRectF screen(0, 0, width(), height() - nameHeight - 8);
        const QColor seed = QColor::fromRgba(theme.color);
        // Upper block (a third) and lower block, rounded at the outer corners.
        const double upperHeight = screen.height() / 3;
        QPainterPath upper;
        // The path is 8 taller than the block, and the clip below cuts that part off with its
        // rounded bottom corners. On a screen 150 high the block is 50, the path 58, and the lower
        // edge comes out straight.
        upper.addRoundedRect(QRectF(screen.left(), screen.top(), screen.width(), upperHeight + 8), 8, 8);
        QPainterPath lower;
        lower.addRoundedRect(QRectF(screen.left(), screen.top() + upperHeight + 2, screen.width(),
                                 screen.height() - upperHeight - 2),
            8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(seed);
        p.setClipRect(QRectF(screen.left(), screen.top(), screen.width(), upperHeight));
        p.drawPath(upper);
        p.setClipRect(QRectF(screen.left(), screen.top() + upperHeight + 2, screen.width(), screen.height()));
        p.setBrush(seed.lighter(115));
        p.drawPath(lower);
        // The last clip starts under the upper block, so with it still on, the bar drawn next
        // would not appear.
        p.setClipping(false);
        QColor bar(255, 255, 255);
        bar.setAlphaF(0.7f);
        p.setBrush(bar);
        p.drawRoundedRect(QRectF(screen.center().x() - 32, screen.top() + upperHeight / 2 - 6, 64, 12), 4, 4);
        bar.setAlphaF(0.38f);
        p.setBrush(bar);
        const double lowerTop = screen.top() + upperHeight + 2;
        const double lowerHeight = screen.height() - upperHeight - 2;
        // Four bars of 8 with three gaps of 8 make 56. On a screen 150 high the lower block starts
        // at 52 and is 98 high, so the bars start at 52 + 21 = 73, then 89, 105 and 121, with 21
        // left under the last.
        const double barsHeight = 4 * 8 + 3 * 8;
        for (int i = 0; i < 4; ++i) {
            p.drawRoundedRect(
                QRectF(screen.center().x() - 20, lowerTop + (lowerHeight - barsHeight) / 2 + i * 16, 40, 8),
                3, 3);
        }
        p.setFont(nameFont);
        p.setPen(ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.8));
        p.drawText(QRectF(0, height() - nameHeight, width(), nameHeight), Qt::AlignCenter, theme.name);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The choice falls on release, so dragging off the card before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap(m_index);
        }
    }

private:
    int m_index;
    std::function<void(int)> m_onTap;
};

} // namespace

WelcomePage4::WelcomePage4(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomePage4"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 0);
    column->setSpacing(0);
    addWelcomeHeading(this, column, QStringLiteral("选择您喜欢的主题色"),
        QStringLiteral("我们会根据您选择的颜色来构建界面。"));
    column->addSpacing(8);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new WelcomeCardGrid(WelcomeGridRule::kThemeCell, &WelcomeGridRule::themeCellHeight, scroll);
    for (int i = 0; i < 14; ++i) {
        // Capturing the page is sound because the cards sit under the grid inside this page and
        // are destroyed along with it.
        m_grid->addCard(new WelcomeThemePreviewCard(i, [this](int index) { choose(index); }));
    }
    scroll->setWidget(m_grid);
    column->addWidget(scroll, 1);
}

// The theme is set before the page is marked done, so whatever reacts to the finished page already
// finds the new index.
void WelcomePage4::choose(int index)
{
    auto &c = globalProviderContainer();
    c.read(themeInfoProvider).setThemeIndex(index);
    c.read(welcomeStateProvider).setPageDone(4);
}

} // namespace tarnwick
