#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace tarnwick {

// One item of the bottom bar: its icons (current page, other page) and its page number.
struct BottomBarItem
{
    QString selectedIcon;
    QString icon;
    int page;
};

// The bottom bar of small windows: the items evenly spaced; the item of the current page in
// the primary colour.
class SimpleBottomBar : public QWidget
{
    Q_OBJECT
public:
    SimpleBottomBar(std::function<void(int page)> onTap, QWidget *parent = nullptr);
    void setItems(const QList<BottomBarItem> &items, int currentPage, const QColor &selected,
        const QColor &other, const QColor &background);
    const QList<QToolButton *> &buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(int)> m_onTap;
    QList<QToolButton *> m_buttons;
    QColor m_background;
};

} // namespace tarnwick
