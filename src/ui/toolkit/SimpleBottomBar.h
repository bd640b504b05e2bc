#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace tarnwick {

class AnimatedSwitcherSize;

// One item of the bottom bar: its icons (current page, other page) and its page number.
struct BottomBarItem
{
    QString selectedIcon;
    QString icon;
    int page;
};

// The bottom bar of small windows: equal slots spread evenly, the current page's icon in the
// selected colour. A change of selection cross-fades the icon (each slot's icon is keyed
// "bottom_bar_item_<page>_<selected>"); a tap anywhere in a slot reports its page.
class SimpleBottomBar : public QWidget
{
    Q_OBJECT
public:
    SimpleBottomBar(std::function<void(int page)> onTap, QWidget *parent = nullptr);
    void setItems(const QList<BottomBarItem> &items, int currentPage, const QColor &selected,
        const QColor &other, const QColor &background);
    const QList<QToolButton *> &buttons() const { return m_buttons; }
    // The key of the icon a slot shows now.
    QString iconKey(int slot) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(int)> m_onTap;
    QList<QToolButton *> m_buttons;
    QList<AnimatedSwitcherSize *> m_icons;
    QList<int> m_pages;
    QColor m_background;
};

} // namespace tarnwick
