#pragma once

#include <QAbstractButton>

#include <functional>

namespace tarnwick {

// A chip with a dashed pill outline and a plus sign that starts adding a tag.
class TagAddButtonChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TagAddButtonChip(std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(18 + 16, 18 + 8); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarnwick
