#include "ui/toolkit/SimpleBottomBar.h"

#include "ui/shell/IconUtil.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

namespace tarnwick {

SimpleBottomBar::SimpleBottomBar(std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    setFixedHeight(64);
}

void SimpleBottomBar::setItems(const QList<BottomBarItem> &items, int currentPage, const QColor &selected,
    const QColor &other, const QColor &background)
{
    m_background = background;
    auto *row = static_cast<QHBoxLayout *>(layout());
    qDeleteAll(m_buttons);
    m_buttons.clear();
    while (row->count() > 0) {
        delete row->takeAt(0);
    }
    row->addStretch(1);
    for (const BottomBarItem &item : items) {
        auto *b = new QToolButton(this);
        const bool isCurrent = item.page == currentPage;
        b->setIcon(
            IconUtil::icon(isCurrent ? item.selectedIcon : item.icon, isCurrent ? selected : other, 24));
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(56, 56);
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 28px; }"));
        b->setProperty("page", item.page);
        const int page = item.page;
        connect(b, &QToolButton::clicked, this, [this, page] { m_onTap(page); });
        row->addWidget(b);
        row->addStretch(1);
        m_buttons << b;
    }
    update();
}

void SimpleBottomBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    QLinearGradient shadow(0, 0, 0, 3);
    shadow.setColorAt(0, QColor(0, 0, 0, 28));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, 0, width(), 3), shadow);
}

} // namespace tarnwick
