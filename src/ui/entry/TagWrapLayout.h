#pragma once

#include <QLayout>
#include <QList>

namespace tarnwick {

// Lays its items out left to right and wraps them onto further rows, `spacing` apart in both
// directions, each item centred in the height of its row (the chips of tags, the chips of a
// task's detail).
class TagWrapLayout : public QLayout
{
public:
    explicit TagWrapLayout(int spacing, QWidget *parent = nullptr);
    ~TagWrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_gap;
};

} // namespace tarnwick
