/*
 * Shows one round button per page and tells the owner which page was tapped; the selection changes
 * only when the owner calls setItems again. That call rebuilds the buttons only if the list of
 * page numbers differs, and otherwise keeps them so that their icons can cross-fade. The lists of
 * buttons, icons and pages run parallel to the items, slot by slot, and the icon update relies on
 * that. The background colour is kept for painting.
 */
#include "ui/toolkit/SimpleBottomBar.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/AnimatedSwitcherSize.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

namespace tarnwick {

SimpleBottomBar::SimpleBottomBar(std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    setFixedHeight(56);
}

QString SimpleBottomBar::iconKey(int slot) const
{
    // A slot out of range gives a null string instead of an access past the list.
    return slot >= 0 && slot < m_icons.size() ? m_icons[slot]->key() : QString();
}

void SimpleBottomBar::setItems(const QList<BottomBarItem> &items, int currentPage, const QColor &selected,
    const QColor &other, const QColor &background)
{
    m_background = background;
    // The cast holds because the constructor installs a QHBoxLayout; another kind of layout there
    // would break it.
    auto *row = static_cast<QHBoxLayout *>(layout());
    QList<int> pages;
    for (const BottomBarItem &item : items) {
        pages << item.page;
    }
    // The order counts too: the same pages in another order also get new slots. A change of icons
    // or colours alone does not.
    if (pages != m_pages) {
        // Another set of pages: new slots.
        qDeleteAll(m_buttons);
        m_buttons.clear();
        m_icons.clear();
        // Deleting the buttons took their layout items along; the stretches are left, and takeAt
        // hands over their ownership.
        while (row->count() > 0) {
            delete row->takeAt(0);
        }
        m_pages = pages;
        for (const BottomBarItem &item : items) {
            auto *b = new QToolButton(this);
            b->setFixedSize(56, 56);
            b->setAutoRaise(true);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 28px; }"));
            b->setProperty("page", item.page);
            auto *slot = new QHBoxLayout(b);
            // Margins of 16 on each side of the 56 pixel button leave exactly the 24 pixels of the
            // icon.
            slot->setContentsMargins(16, 16, 16, 16);
            auto *icon = new AnimatedSwitcherSize(b);
            // Presses on the icon go through to the button below it, so the whole slot reacts.
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            slot->addWidget(icon);
            const int page = item.page;
            connect(b, &QToolButton::clicked, this, [this, page] { m_onTap(page); });
            row->addStretch(1);
            row->addWidget(b);
            m_buttons << b;
            m_icons << icon;
        }
        // The closing stretch makes one more gap than there are buttons. With four buttons in a
        // bar 360 wide, 336 lie inside the margins, 224 go to buttons, and five gaps share the
        // other 112.
        row->addStretch(1);
    }
    for (int i = 0; i < items.size(); ++i) {
        const BottomBarItem &item = items[i];
        const bool isCurrent = item.page == currentPage;
        // Page 2 gives "bottom_bar_item_2_true" while current and "bottom_bar_item_2_false"
        // otherwise, so a change of selection changes the key of two slots and leaves the others
        // alone.
        const QString key
            = QStringLiteral("bottom_bar_item_%1_%2").arg(item.page).arg(isCurrent ? "true" : "false");
        const QPixmap pixmap = IconUtil::pixmap(
            isCurrent ? item.selectedIcon : item.icon, isCurrent ? selected : other, 24, devicePixelRatioF());
        // The same icon in the colours of the theme now (the mode switched): painted anew in place,
        // where a new child under the same key would be dropped.
        if (auto *shown = qobject_cast<QLabel *>(m_icons[i]->child()); shown && m_icons[i]->key() == key) {
            shown->setPixmap(pixmap);
            continue;
        }
        auto *label = new QLabel;
        label->setFixedSize(24, 24);
        label->setPixmap(pixmap);
        m_icons[i]->setChild(label, key);
    }
    update();
}

void SimpleBottomBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    // One faint shadow above the bar.
    QLinearGradient shadow(0, 0, 0, 3);
    shadow.setColorAt(0, ToolkitTheme::color(ToolkitTheme::scheme().onBackground, 0.1));
    shadow.setColorAt(1, Qt::transparent);
    // The strip takes the top 3 pixels of the bar itself, since a widget cannot paint outside its
    // own rectangle.
    p.fillRect(QRect(0, 0, width(), 3), shadow);
}

} // namespace tarnwick
