#pragma once

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace tarnwick {

// How far an entry's trailing icon is turned.
enum class Direction { angle0, angle90 };

// One entry row of the side panel: a leading icon, the title, an optional trailing icon that
// can be turned a quarter turn, the whole row one tap target, highlighted when selected.
class TaskLeftSliderItemWidget : public QAbstractButton
{
    Q_OBJECT
public:
    struct Params
    {
        QString icon; // a name of the icon set
        QString title;
        QString trailingIcon; // none when empty
        bool selected = false;
        int verticalInset = 10;
        Direction rotation = Direction::angle0;
        std::function<void()> onPressed;
        // The leading icon's colour when not selected; the foreground colour when unset.
        std::function<QColor()> iconColor;
    };

    explicit TaskLeftSliderItemWidget(Params params, QWidget *parent = nullptr);

    QString title() const { return m_params.title; }
    bool isSelected() const { return m_params.selected; }
    void setSelected(bool selected);
    // Turns the trailing icon over 300 ms.
    void setRotation(Direction rotation);
    Direction rotation() const { return m_params.rotation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Params m_params;
    double m_angle;
    QVariantAnimation *m_turn;
};

} // namespace tarnwick
