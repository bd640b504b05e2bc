#pragma once

#include <QWidget>

#include <functional>

namespace tarnwick {

// A row of a settings or menu page that is one tap target as a whole (its switch or value
// included), with a pointing cursor.
class TapRow : public QWidget
{
    Q_OBJECT
public:
    TapRow(std::function<void()> onTap, QWidget *parent = nullptr);
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_hover = false;
};

} // namespace tarnwick
