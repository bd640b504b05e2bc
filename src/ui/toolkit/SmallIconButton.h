#pragma once

#include <QAbstractButton>

#include <functional>

namespace tarnwick {

// A small round button: a circle of the given diameter in a fill colour with the icon in it.
class SmallIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    SmallIconButton(const QIcon &icon, std::function<QColor()> fill, std::function<void()> onTap,
        int diameter, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_fill;
    int m_diameter;
};

} // namespace tarnwick
