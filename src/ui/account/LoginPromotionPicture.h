#pragma once

#include <QWidget>

namespace tarnwick {

// The login page's promotional picture, drawn in code in the theme's colours (the application's
// name and line on a card with rounded corners), so it follows the light and dark theme. Beside
// the panel it fills its side with the card inside a margin of 32 on the card colour; on a
// narrow portrait window it is a square of at most 420 in the middle of the room it gets.
class LoginPromotionPicture : public QWidget
{
    Q_OBJECT
public:
    enum class Shape { side, square };
    static constexpr int kMaxSquare = 420;

    explicit LoginPromotionPicture(Shape shape, QWidget *parent = nullptr);
    // Where the card is drawn in the widget.
    QRectF cardRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
};

} // namespace tarnwick
