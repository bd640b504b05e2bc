/*
 * Shows a light/dark mode toggle and a list of painted theme cards, all driven by the shared theme
 * provider. A tap only writes the choice to the provider; its changed signal then calls follow(),
 * which updates the toggle and the check marks. The page keeps no choice of its own, so it also
 * tracks changes made elsewhere. A card's position in m_cards equals its theme index.
 */
#include "ui/me/ThemePage.h"

#include "core/base/ProviderContainer.h"
#include "core/shell/ThemeInfo.h"
#include "core/toolkit/ColorUtil.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

namespace {

// One colour theme: its name and description on its seed colour, a check mark when current.
class ThemeColorCard : public QWidget
{
public:
    // `index` selects the entry in ThemeEntity::all() and is also the value handed back to onTap.
    ThemeColorCard(int index, std::function<void(int)> onTap, QWidget *parent)
        : QWidget(parent)
        , m_index(index)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("themeCard%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(72);
        setAccessibleName(ThemeEntity::all().at(static_cast<size_t>(index)).name);
    }
    void setChecked(bool checked)
    {
        m_checked = checked;
        update();
    }
    bool checked() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeEntity &theme = ThemeEntity::all().at(static_cast<size_t>(m_index));
        const QColor fill = QColor::fromRgba(theme.color);
        // Text and tick share this ink, which is derived from the card's own fill because every
        // theme has a different seed colour.
        const QColor ink
            = ColorUtil::getFgColor(fill, ToolkitTheme::color(ToolkitTheme::scheme().background));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setPen(ink);
        // A checked card keeps 52 free at the right for the tick. The tick is centred 30 from the
        // edge and reaches 9 further left, plus half the pen width, so it takes about 41 and the
        // text stays clear of it.
        const QRect text = rect().adjusted(16, 12, m_checked ? -52 : -16, -12);
        p.setFont(ToolkitTheme::font(ToolkitTheme::data().titleMedium, 700));
        const int titleHeight = p.fontMetrics().height();
        // Cuts the text area down to one title line. On a card 72 high the area is 48; with a
        // title height of 20 the bottom moves up by 28, leaving 20, and the description starts at
        // 24.
        p.drawText(text.adjusted(0, 0, 0, -text.height() + titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            theme.name);
        p.setFont(ToolkitTheme::font(ToolkitTheme::data().bodySmall));
        p.drawText(text.adjusted(0, titleHeight + 4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            theme.description);
        if (m_checked) {
            QPen pen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QPointF c(width() - 30, height() / 2.0);
            QPainterPath tick;
            tick.moveTo(c + QPointF(-9, 0));
            tick.lineTo(c + QPointF(-3, 6));
            tick.lineTo(c + QPointF(9, -7));
            p.drawPath(tick);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release, so dragging off the card before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap(m_index);
        }
    }
    QSize sizeHint() const override { return { 300, 72 }; }

private:
    int m_index;
    std::function<void(int)> m_onTap;
    bool m_checked = false;
};

} // namespace

ThemePage::ThemePage(QWidget *parent)
    : MeScrollPage(QStringLiteral("ThemePage"), QStringLiteral("选择主题"), parent)
{
    auto *modeCard = new SurfaceFrame(
        HarmonyRectangleBorder(12),
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerLow); }, columnWidget());
    auto *modeRow = new QHBoxLayout(modeCard);
    modeRow->setContentsMargins(16, 12, 16, 12);
    modeRow->addWidget(
        ToolkitTheme::label(
            QStringLiteral("主题模式"), &ThemeData::bodyLarge,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, modeCard, 700),
        1);
    // The stored mode is one of the toggle's values, which pair in order with the labels: 0
    // follows the system, 1 is day and 2 is night.
    const int mode = globalProviderContainer().read(themeInfoProvider).value().themeModeInt;
    m_mode = new MyToggleSwitch(
        MyToggleSwitchSize::small, mode, { 0, 1, 2 },
        { QStringLiteral("系统"), QStringLiteral("白天"), QStringLiteral("夜晚") },
        [this](const QVariant &v) { chooseMode(v.toInt()); }, modeCard);
    m_mode->setObjectName(QStringLiteral("themeModeToggle"));
    modeRow->addWidget(m_mode);
    column()->insertWidget(column()->count() - 1, modeCard);
    addGap(16);
    // The loop index becomes both the theme index and the position in m_cards. follow() and
    // checkedTheme() depend on the two being equal, so cards must be appended in this order.
    for (int i = 0; i < 14; ++i) {
        auto *card = new ThemeColorCard(
            i, [this](int index) { chooseTheme(index); }, columnWidget());
        m_cards.append(card);
        column()->insertWidget(column()->count() - 1, card);
        addGap(12);
    }
    // The toggle and the check mark show the state as the application's theme now stands.
    connect(
        &globalProviderContainer().read(themeInfoProvider), &NotifierBase::changed, this, &ThemePage::follow);
    // The signal reports only later changes, so the first state is applied by hand.
    follow();
}

void ThemePage::follow()
{
    const ThemeInfo info = globalProviderContainer().read(themeInfoProvider).value();
    m_mode->setCurrent(info.themeModeInt);
    for (int i = 0; i < m_cards.size(); ++i) {
        // The cast holds because the constructor puts nothing but ThemeColorCard objects into
        // m_cards. Setting every card, not just the new one, also clears the previous check mark.
        static_cast<ThemeColorCard *>(m_cards.at(i))->setChecked(i == info.themeEntityInt);
    }
}

// Leaves the toggle alone; follow() sets it once the provider signals the change.
void ThemePage::chooseMode(int mode)
{
    globalProviderContainer().read(themeInfoProvider).setThemeMode(mode);
}

void ThemePage::chooseTheme(int index)
{
    globalProviderContainer().read(themeInfoProvider).setThemeIndex(index);
}

// Reads the answer from the cards themselves, so it reflects what is displayed. The result is -1
// when the provider's index matches no card.
int ThemePage::checkedTheme() const
{
    for (int i = 0; i < m_cards.size(); ++i) {
        if (static_cast<ThemeColorCard *>(m_cards.at(i))->checked()) {
            return i;
        }
    }
    return -1;
}

} // namespace tarnwick
